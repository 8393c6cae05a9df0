"""Module docstring [doc->REQ-A-001]."""
# [impl->REQ-B-002]
x = """not documentation [impl->NOPE]"""
def f():
    r'''raw docstring [unit->REQ-C-003]
    on two lines'''
    s = "# [impl->NOT-A-COMMENT]"
    return 'it''s'  # [int->REQ-D-004]
