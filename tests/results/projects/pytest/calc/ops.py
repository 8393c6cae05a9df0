def multiply(a, b):
    # [impl->REQ-PY-MUL]
    return a * b


def divide(a, b):
    # [impl->REQ-PY-DIV]
    if b == 0:
        raise ZeroDivisionError("division by zero")
    return a / b
