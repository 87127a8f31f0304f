"""The JSON Schemas of the package's outputs, as resources:
``qor-document.schema.json`` (``QOR.json()``) and ``qor-audit.schema.json``
(``AuditResult.json()``). A package of its own so that
``importlib.resources.read_text("vazazade.schemas", name)`` finds them on
Python 3.8 as well."""
