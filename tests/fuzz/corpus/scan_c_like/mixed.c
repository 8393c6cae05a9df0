// [impl->REQ-A-001] a line comment
/* [unit->REQ-B-002]
   second line [doc->REQ-C-003] */
const char* s = "[impl->NOT-A-TAG] // not a comment";
char c = '"'; int n = 1'000; // [int->REQ-D-004]
auto t = `template [impl->NOPE]
// still a literal`;
fn f<'a>(x: &'a str) {} // [impl -> add the tag here]
// [impl->REQ-1, REQ-2] [doc->] [unit->REQ-9
