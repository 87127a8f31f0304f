import pytest


@pytest.fixture
def write_files(tmp_path):
    """Writes {name: text or bytes} into a temporary directory; returns the paths."""

    def write(files):
        paths = []
        for name, content in files.items():
            path = tmp_path / name
            if isinstance(content, str):
                content = content.encode()
            path.write_bytes(content)
            paths.append(path)
        return paths

    return write
