// Linked only until ui/ defines this.
void gui(int /*show*/) {}
