// The ids of the program's resources. Macros, because the resource script reads this file too.
#pragma once

#define RESTYPE_DATA 100

#define RES_APPICON 200
#define RES_THEME 202
#define RES_LANGUAGE 203
#define RES_EXPAND_UP 205
#define RES_EXPAND_DOWN 206
#define RES_EXPAND_UP_H 207
#define RES_EXPAND_DOWN_H 208
#define RES_HELPER64 209
#define RES_HELP 210

#define DLG_HELP 301
#define DLG_HELP_TITLE 0
#define DLG_HELP_TEXT 302
