// The tree of a start node's calls (steps.js), each a button that leads to
// its call: ✓ where the call printed a route, ✗ where it is a dead end. The
// toggle before a call shows or hides the calls beneath it; the path to the
// current call is open.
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

    // Draws the tree into the element tree, in the page's language.
    function build(tree, trace, start, language) {
        const words = StepWords.texts[language];
        const names = Steps.nodeName[trace.program];
        const items = new Map();
        const root = document.createElement('ul');
        // A start node's calls follow its first, up to the next start node's.
        for (let call = start.call; call < trace.calls.length && (call === start.call || trace.calls[call].parent >= 0);
            call++) {
            const record = trace.calls[call];
            const name = names(record.node);
            const printsRoute = trace.program === 'kantweg' && record.printedHere > 0;
            const deadEnd = trace.program === 'kantweg' && Steps.deadEnd(trace, call);
            const item = document.createElement('li');
            const toggle = item.appendChild(button('toggle', '▸'));
            toggle.hidden = true;
            toggle.setAttribute('aria-expanded', 'false');
            toggle.setAttribute('aria-label', words.callsBeneath(name));
            const callButton = item.appendChild(button('call', `${name}${printsRoute ? ' ✓' : deadEnd ? ' ✗' : ''}`));
            callButton.dataset.call = call;
            callButton.classList.toggle('prints', printsRoute);
            callButton.classList.toggle('dead-end', deadEnd);
            callButton.setAttribute('aria-label', words.callName({ ...record, name }, printsRoute, deadEnd));
            item.classList.add('collapsed');
            const parent = items.get(record.parent);
            if (parent) {
                if (parent.lastChild.tagName !== 'UL') {
                    parent.append(document.createElement('ul'));
                    parent.firstChild.hidden = false;
                }
                parent.lastChild.append(item);
            } else {
                root.append(item);
            }
            items.set(call, item);
        }
        tree.replaceChildren(root);
    }

    // Marks the call as the current one and opens the path to it.
    function show(tree, trace, call) {
        const current = tree.querySelector('.current');
        current?.classList.remove('current');
        current?.removeAttribute('aria-current');
        const callButton = tree.querySelector(`button.call[data-call="${call}"]`);
        callButton.classList.add('current');
        callButton.setAttribute('aria-current', 'step');
        for (let above = trace.calls[call].parent; above >= 0; above = trace.calls[above].parent) {
            const item = tree.querySelector(`button.call[data-call="${above}"]`).parentNode;
            item.classList.remove('collapsed');
            item.firstChild.setAttribute('aria-expanded', 'true');
        }
        return callButton;
    }

    // Shows or hides the calls beneath a toggle's call.
    function toggle(toggleButton) {
        const item = toggleButton.parentNode;
        item.classList.toggle('collapsed');
        toggleButton.setAttribute('aria-expanded', String(!item.classList.contains('collapsed')));
    }

    return Object.freeze({ build, show, toggle });
})();
