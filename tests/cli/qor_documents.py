"""Small QOR texts shared by the command-line tests."""

VALID = 'SELECT 1 FROM CLASS(MATH 1234) : "Calculus";\n'
VALID_RICH = (
    "// a comment\r\n"
    "$core = [CLASS(MATH 1234), CLASS(PHYS 2000)];\r\n"
    'SELECT 2-3 FROM $core : "Café core" : 5;\r\n'
    'SELECT 1 FROM RANGE(MATH 1000, MATH 1999) : "tab\there";\n'
)
# A syntax error: a point, no end.
SYNTAX_ERROR = 'SELECT FROM CLASS(MATH 1234) : "x";\n'
# A semantic error over a two-character stretch on line 2.
UNDEFINED_VARIABLE = '\nSELECT 1 FROM CLASS(MATH 1234) : "x" : $p;'
# A chain: a context around a number error, no location.
PRIORITY_TOO_LARGE = 'SELECT 1 FROM CLASS(MATH 1234) : "x" : 70000;'
NEEDS_EXTERN = 'extern $n;\nextern $s;\nSELECT $n FROM $s : "x";\n'

INVALID = [SYNTAX_ERROR, UNDEFINED_VARIABLE, PRIORITY_TOO_LARGE]
