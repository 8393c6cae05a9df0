#pragma once

// [impl->REQ-CALC-ADD]
inline int add(int a, int b) { return a + b; }

// [impl->REQ-CALC-SUB]
inline int subtract(int a, int b) { return a - b; }
