"""A Lark LALR parser of QOR documents: the baseline a Python user would write.

It accepts the documents of qor_documents.py and builds Lark's own tree; it
neither checks variables nor builds the document model.
"""

from lark import Lark

GRAMMAR = r"""
start: (extern_decl ";")* ((var_assign | requirement) ";")*
extern_decl: "extern" VARIABLE
var_assign: VARIABLE "=" value
value: selector_list | call | quantity_many | NUMBER | STRING | CLASS_ARGUMENT
requirement: statement ":" (STRING | VARIABLE) (":" (NUMBER | VARIABLE))?
statement: (SELECT | LIMIT) quantity "FROM" selector
quantity: quantity_many | NUMBER | VARIABLE
quantity_many: NUMBER "-" NUMBER
selector: selector_list | single
selector_list: "[" single ("," single)* "]"
single: statement | VARIABLE | call | CLASS_ARGUMENT
call: NAME "(" argument ("," argument)* ")"
argument: STRING | VARIABLE | CLASS_ARGUMENT

SELECT: "SELECT"
LIMIT: "LIMIT"
CLASS_ARGUMENT.2: /[A-Z&]{3,4} *[0-9]{4}L?/
NAME: /[A-Za-z_][A-Za-z0-9_]*/
VARIABLE: /\$[A-Za-z_][A-Za-z0-9_]*/
NUMBER: /[0-9]+/
STRING: /"([^"\r\n]|"")*"/
COMMENT: /\/\/[^\n]*/
%ignore /[ \t\r\n]+/
%ignore COMMENT
"""


def make_parser():
    return Lark(GRAMMAR, parser="lalr")
