/*
 * Inline integer area and perimeter formulas, shared by several test files.
 */
#pragma once

inline int square_area(int side) { return side * side; }

inline int rect_area(int width, int height) { return width * height; }

inline int perimeter(int width, int height) { return 2 * (width + height); }
