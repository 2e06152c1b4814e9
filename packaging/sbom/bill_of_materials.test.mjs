// Checks a release's bill of materials (RELEASE_DIR, by default build/packages):
// CycloneDX's own validator against its published 1.6 schema, the files it
// names against the files the release lists, and its Debian package versions against
// the release's .buildinfo, as the release program reads it.
//
//   npm ci && RELEASE_DIR=... node --test
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { Validation } from '@cyclonedx/cyclonedx-library';

const releaseDir = process.env.RELEASE_DIR ?? fileURLToPath(new URL('../../build/packages', import.meta.url));
const releaseProgram = fileURLToPath(new URL('../make_release.py', import.meta.url));
// The release's files of some kinds, or of all, by their paths in its folder, as its list names them.
const listed = (...kinds) => execFileSync('/usr/bin/python3',
    [releaseProgram, 'files', '--packages', releaseDir, ...(kinds.length > 0 ? ['--kind', ...kinds] : [])],
    { encoding: 'utf8' }).split('\n').filter(Boolean).map((path) => relative(releaseDir, path)).sort();
const only = (kind) => {
    const found = listed(kind);
    assert.equal(found.length, 1, `${releaseDir} must list one file of the kind ${kind}, and lists ${found.join(', ')}`);
    return found[0];
};
const bomFile = only('bill-of-materials');
const bomText = readFileSync(join(releaseDir, bomFile), 'utf8');
const bom = JSON.parse(bomText);

// The .buildinfo's Debian packages, by name, and its build architecture, as the release program,
// by Debian's Python with python3-debian, reads them.
const buildinfo = JSON.parse(execFileSync('/usr/bin/python3',
    [releaseProgram, 'buildinfo', join(releaseDir, only('buildinfo'))], { encoding: 'utf8' }));
const recorded = new Map(buildinfo.packages);
const buildArchitecture = buildinfo.fields['Build-Architecture'];

const property = (component, name) => component.properties.find((p) => p.name === name)?.value;

test('the bill of materials is valid CycloneDX 1.6 JSON by its published schema', async () => {
    // The library names each schema version by its number.
    const errors = await new Validation.JsonStrictValidator('1.6').validate(bomText);
    assert.equal(errors, null, JSON.stringify(errors, null, 2));
});

test('it names every other file the release lists, with its SHA-256', () => {
    const named = bom.components.filter((c) => c.type === 'file')
        .map((c) => [c.name, c.hashes.find((h) => h.alg === 'SHA-256').content]).sort();
    const expected = listed().filter((name) => name !== bomFile)
        .map((name) => [name, createHash('sha256').update(readFileSync(join(releaseDir, name))).digest('hex')]).sort();
    assert.deepEqual(named, expected);
});

test('every program names the libraries inside it, each at the version of its Debian package in the .buildinfo', () => {
    const programs = bom.components.filter((c) => c.type === 'application');
    assert.ok(programs.length > 0, 'the bill of materials names no program');
    for (const program of programs) {
        assert.ok(program.components?.length > 0, `${program['bom-ref']} names no library`);
        for (const library of program.components) {
            // dpkg names a multiarch package with its architecture, which for the build's own the .buildinfo may omit.
            const name = property(library, 'debian:package');
            const version = recorded.get(name) ?? recorded.get(name.replace(`:${buildArchitecture}`, ''));
            assert.equal(version, property(library, 'debian:package-version'), `${library['bom-ref']}: ${name} in the .buildinfo`);
            assert.equal(library.licenses.length, 1);
        }
    }
});

test('its build environment is the .buildinfo\'s, package for package', () => {
    const environment = bom.formulation[0].components.map((c) => [c.name, c.version]);
    assert.deepEqual(environment, [...recorded]);
});
