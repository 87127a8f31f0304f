"""Every output of the module stays byte for byte what it was when the record was made."""

from exactness_cases import digest, make_cases, outputs, read_record


def test_outputs_match_the_record():
    cases = make_cases()
    record = read_record()
    assert sorted(record) == list(range(len(cases)))
    changed = [index for index, case in enumerate(cases) if digest(outputs(*case)) != record[index]]
    shown = "\n\n".join(
        "case %d: %s%r\n%s" % (index, cases[index][0], cases[index][1], outputs(*cases[index]))
        for index in changed[:5]
    )
    assert not changed, "%d cases changed: %s\n\n%s" % (len(changed), changed[:50], shown)
