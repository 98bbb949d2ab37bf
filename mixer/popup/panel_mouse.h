// What every panel does with the pointer when it closes: back into the
// menu frame, on its top left corner, and shown.
#pragma once

#ifdef TAM_DOS
// Columns 26-51 and rows 7-19; the main window's own set-up starts at row
// 6, the panels give the menu one row less at the top.
void back_to_menu_pointer();
#endif
