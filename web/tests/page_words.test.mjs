// The page's words (web/page_words.js) say the same things in German and
// English: the same texts, each a text or a function of the same details, none empty;
// a first visit's language is German for a German browser, English otherwise.
//   node --test page_words.test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { loadParts } from './page_parts.mjs';

const needed = "script-src 'self'";
const { PageWords } = loadParts(['page_words.js'], { Policy: { needed } });
const { de, en } = PageWords.texts;

test('both languages have the same texts, each of the same kind and arity', () => {
    assert.deepEqual(Object.keys(de).sort(), Object.keys(en).sort());
    for (const [name, german] of Object.entries(de)) {
        assert.equal(typeof german, typeof en[name], name);
        if (typeof german === 'function') {
            assert.equal(german.length, en[name].length, `${name} takes the same details`);
        }
    }
});

test('every text says something, in each language, whatever its details', () => {
    for (const words of [de, en]) {
        for (const [name, said] of Object.entries(words)) {
            const shown = typeof said === 'function' ? said(...Array.from({ length: said.length }, (_, i) => i + 1)) : said;
            assert.ok(typeof shown === 'string' && shown.trim().length > 0, name);
            assert.doesNotMatch(shown, /undefined|NaN|\[object/, name);
        }
    }
});

test('the blocked texts name the policy the page needs', () => {
    assert.ok(de.blocked().includes(needed) && en.blocked().includes(needed));
});

const browsers = [[['de-DE', 'en'], 'de'], [['de'], 'de'], [['DE-at'], 'de'], [['en-US', 'de'], 'en'], [['fr'], 'en'],
                  [[], 'en']];
for (const [languages, language] of browsers) {
    test(`a browser of ${JSON.stringify(languages)} gets the page in ${language}`, () => {
        assert.equal(PageWords.browserLanguage(languages), language);
    });
}
