---- MODULE Mixed ----
\* [impl->REQ-A-001]
(* [impl->NOPE] (* nested *) still off *)
x == "\\* [doc->NOT-A-COMMENT]" \* [unit->REQ-B-002]
====
