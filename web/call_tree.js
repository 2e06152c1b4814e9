// The tree of a start node's calls (steps.js), each a button that leads to
// its call: ✓ where the call printed a route, ✗ where it is a dead end. The
// toggle before a call shows or hides the calls beneath it, which are made
// when first shown; the path to the current call is open.
'use strict';
globalThis.CallTree = (() => {
    const { Steps, StepWords } = globalThis;

    function button(className, text) {
        const made = document.createElement('button');
        made.type = 'button';
        made.className = className;
        made.textContent = text;
        return made;
    }

    // The item of one call, its calls beneath not yet made.
    function item(trace, call, words) {
        const record = trace.calls[call];
        const name = Steps.nodeName[trace.program](record.node);
        const printsRoute = trace.program === 'kantweg' && record.printedHere > 0;
        const deadEnd = trace.program === 'kantweg' && Steps.deadEnd(trace, call);
        const made = document.createElement('li');
        made.className = 'collapsed';
        made.dataset.call = call;
        const toggle = made.appendChild(button('toggle', '▸'));
        toggle.hidden = record.calls.length === 0;
        toggle.setAttribute('aria-expanded', 'false');
        toggle.setAttribute('aria-label', words.callsBeneath(name));
        const callButton = made.appendChild(button('call', `${name}${printsRoute ? ' ✓' : deadEnd ? ' ✗' : ''}`));
        callButton.dataset.call = call;
        callButton.classList.toggle('prints', printsRoute);
        callButton.classList.toggle('dead-end', deadEnd);
        callButton.setAttribute('aria-label', words.callName({ ...record, name }, printsRoute, deadEnd));
        return made;
    }

    // Opens a call's item, making the items of the calls beneath it the first time.
    function open(trace, callItem, language) {
        if (callItem.lastChild.tagName !== 'UL') {
            const list = callItem.appendChild(document.createElement('ul'));
            const words = StepWords.texts[language];
            list.append(...trace.calls[Number(callItem.dataset.call)].calls.map((call) => item(trace, call, words)));
        }
        callItem.classList.remove('collapsed');
        callItem.firstChild.setAttribute('aria-expanded', 'true');
    }

    // The tree of the start node's calls, in the page's language, into the element tree.
    function build(tree, trace, start, language) {
        const root = document.createElement('ul');
        root.append(item(trace, start.call, StepWords.texts[language]));
        tree.replaceChildren(root);
    }

    // Marks the call as the current one and opens the path to it; gives its button.
    function show(tree, trace, call, language) {
        const path = [];
        for (let above = trace.calls[call].parent; above >= 0; above = trace.calls[above].parent) {
            path.unshift(above);
        }
        for (const above of path) {
            open(trace, tree.querySelector(`li[data-call="${above}"]`), language);
        }
        const current = tree.querySelector('.current');
        current?.classList.remove('current');
        current?.removeAttribute('aria-current');
        const callButton = tree.querySelector(`button.call[data-call="${call}"]`);
        callButton.classList.add('current');
        callButton.setAttribute('aria-current', 'step');
        return callButton;
    }

    // Shows or hides the calls beneath a toggle's call.
    function toggle(trace, toggleButton, language) {
        const callItem = toggleButton.parentNode;
        if (callItem.classList.contains('collapsed')) {
            open(trace, callItem, language);
        } else {
            callItem.classList.add('collapsed');
            toggleButton.setAttribute('aria-expanded', 'false');
        }
    }

    return Object.freeze({ build, show, toggle });
})();
