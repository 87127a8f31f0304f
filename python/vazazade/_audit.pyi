"""The degree audit's core, for vazazade.audit."""

from typing import Dict, Optional, Tuple

def audit(
    document: str,
    document_is_json: bool,
    externals: Optional[Dict[str, str]],
    record: str,
    catalog: Optional[str],
    share: bool,
) -> Tuple[str, str, str, bool, bool]: ...
