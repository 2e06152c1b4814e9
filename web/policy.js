// What the page needs of a server's Content-Security-Policy, and what a
// server's policy blocks, heard from the start: loaded first, so that the page
// can name it, and its test can hold that a policy it works under blocks nothing.
'use strict';
globalThis.Policy = (() => {
    const blocked = new Set();
    document.addEventListener('securitypolicyviolation', (event) => {
        blocked.add(event.effectiveDirective);
        document.documentElement.dataset.blocked = [...blocked].join(' ');
    });
    return Object.freeze({
        needed: "script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self'",
    });
})();
