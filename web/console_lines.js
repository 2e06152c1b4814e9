// The console's lines: the bytes a program writes, shown as a terminal shows
// them. CR LF ends a line, so the CR is dropped, and one at the end of a write
// waits to see what follows it. Each line is a span of its own, to be chosen;
// its text, and so what a copy gives, is the line's.
'use strict';
globalThis.ConsoleLines = (() => {
    // A function of the bytes of each write that gives its text in pieces,
    // each either the end of a line (ending in LF) or the start of one.
    function splitter() {
        const decoder = new TextDecoder();
        let heldReturn = false;
        return (bytes) => {
            let written = (heldReturn ? '\r' : '') + decoder.decode(bytes, { stream: true });
            heldReturn = written.endsWith('\r');
            if (heldReturn) {
                written = written.slice(0, -1);
            }
            return written.replaceAll('\r\n', '\n').split(/(?<=\n)/).filter((piece) => piece !== '');
        };
    }

    // A finished line's " -> " may break before it, never inside it nor after
    // it: each "-> NODE" is kept whole, a text piece of its own.
    function keepSteps(line) {
        const pieces = line.textContent.split(/(-> \S+)/);
        if (pieces.length > 1) {
            line.replaceChildren(...pieces.filter((piece) => piece !== '').map((piece) => {
                if (!piece.startsWith('-> ')) {
                    return piece;
                }
                const step = document.createElement('span');
                step.className = 'step';
                step.textContent = piece;
                return step;
            }));
        }
    }

    // Writes into the console element screen, which follows the newest line
    // until stopFollowing(), as a terminal does.
    function writer(screen) {
        const split = splitter();
        let line = null;
        let scrolling = 0;
        const write = (bytes) => {
            for (const piece of split(bytes)) {
                if (!line) {
                    line = screen.appendChild(document.createElement('span'));
                    line.className = 'line';
                }
                line.append(piece);
                if (piece.endsWith('\n')) {
                    keepSteps(line);
                    line = null;
                }
            }
            // Once a frame, not once a write: reading the height lays the page out.
            if (!scrolling) {
                scrolling = requestAnimationFrame(() => {
                    scrolling = 0;
                    screen.scrollTop = screen.scrollHeight;
                });
            }
        };
        const stopFollowing = () => {
            cancelAnimationFrame(scrolling);
            scrolling = 0;
        };
        return { write, stopFollowing };
    }

    // The console's finished lines, each with its span and its text without LF.
    function linesOf(screen) {
        return [...screen.querySelectorAll('.line')].map((span) => ({ span, text: span.textContent.replace(/\n$/, '') }));
    }

    // Scrolls the console, and it alone, to show a line.
    function inSight(screen, line) {
        const top = line.offsetTop - screen.offsetTop;
        if (top < screen.scrollTop || top + line.offsetHeight > screen.scrollTop + screen.clientHeight) {
            screen.scrollTop = top - screen.clientHeight / 2;
        }
    }

    return Object.freeze({ splitter, writer, linesOf, inSight });
})();
