import pytest

from calc.ops import divide, multiply


def test_multiplies():
    # [unit->REQ-PY-MUL]
    assert multiply(3, 4) == 12


def test_divides():
    # [unit->REQ-PY-DIV]
    assert divide(8, 2) == 4  # FLIP


def test_refuses_zero():
    # [unit->REQ-PY-DIV]
    with pytest.raises(ZeroDivisionError):
        divide(1, 0)


@pytest.mark.parametrize("base,exponent,power", [(2, 3, 8), (5, 0, 1)])
def test_powers(base, exponent, power):
    # [unit->REQ-PY-POW]
    assert base**exponent == power


def test_without_tag():
    assert multiply(0, 5) == 0


class TestRoots:
    """Square roots, each test of them. [unit->REQ-PY-ROOT]"""

    # [unit->REQ-PY-ROOT-EXACT]
    def test_exact(self):
        assert 9**0.5 == 3  # FLIP-CLASS

    def test_of_one(self):
        assert 1**0.5 == 1
