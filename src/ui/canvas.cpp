#include "ui/canvas.h"

#include "foundation/log.h"

canvas_t canvas_main;
canvas_t canvas_field;
canvas_t canvas_popup;

void canvas_init(canvas_t *canvas)
{
    *canvas = {};
    canvas->memdc = CreateCompatibleDC(nullptr);
    if (!canvas->memdc)
        log_err("ERROR in canvas_init(): failed CreateCompatibleDC\n");
    if (!SetBkMode(canvas->memdc, TRANSPARENT))
        log_err("ERROR in canvas_init(): failed SetBkMode\n");
}

static void canvas_resize(canvas_t *canvas, int wx, int wy)
{
    canvas->wx = wx;
    canvas->wy = wy;

    if (canvas->bitmap) {
        if (!SelectObject(canvas->memdc, canvas->oldbitmap))
            log_err("ERROR in canvas_begin(): failed SelectObject(oldbitmap)\n");
        if (!DeleteObject(canvas->bitmap))
            log_err("ERROR in canvas_begin(): failed DeleteObject\n");
    }

    canvas->bitmap = CreateCompatibleBitmap(canvas->paintdc, wx, wy);
    if (!canvas->bitmap)
        log_err("ERROR in canvas_begin(): failed CreateCompatibleBitmap\n");
    canvas->oldbitmap = SelectObject(canvas->memdc, canvas->bitmap);
    if (!canvas->oldbitmap)
        log_err("ERROR in canvas_begin(): failed SelectObject(bitmap)\n");
}

void canvas_begin(canvas_t *canvas, HWND hwnd, int wx, int wy)
{
    canvas->hwnd = hwnd;
    canvas->paintdc = BeginPaint(hwnd, &canvas->ps);
    if (!canvas->paintdc)
        log_err("ERROR in canvas_begin(): failed BeginPaint\n");

    if (wx != canvas->wx || wy != canvas->wy)
        canvas_resize(canvas, wx, wy);

    canvas->clip = CreateRectRgnIndirect(&canvas->ps.rcPaint);
    SetStretchBltMode(canvas->memdc, HALFTONE);
    if (SelectClipRgn(canvas->memdc, canvas->clip) == ERROR)
        log_err("ERROR in canvas_begin(): failed SelectClipRgn\n");
}

void canvas_end(canvas_t *canvas)
{
    const RECT &area = canvas->ps.rcPaint;
    if (!BitBlt(canvas->paintdc, area.left, area.top, area.right - area.left, area.bottom - area.top,
                canvas->memdc, area.left, area.top, SRCCOPY))
        log_err("ERROR in canvas_end(): failed BitBlt\n");

    SelectClipRgn(canvas->memdc, nullptr);
    if (!DeleteObject(canvas->clip))
        log_err("ERROR in canvas_end(): failed DeleteObject\n");
    canvas->clip = nullptr;

    EndPaint(canvas->hwnd, &canvas->ps);
    canvas->paintdc = nullptr;
}

void canvas_free(canvas_t *canvas)
{
    // The DC goes first: a bitmap cannot be deleted while it is selected.
    if (canvas->memdc && !DeleteDC(canvas->memdc))
        log_err("ERROR in canvas_free(): failed DeleteDC\n");
    if (canvas->bitmap && !DeleteObject(canvas->bitmap))
        log_err("ERROR in canvas_free(): failed DeleteObject\n");
    *canvas = {};
}
