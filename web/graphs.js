// The two programs' graphs as the page draws them, and nowhere else: each
// node's name as its program prints it and where it stands, and each edge
// (kantweg) or arc (senkweg) as a pair of node numbers. A test holds these
// to the programs' own EdgeMatrix and LinkMatrix.
'use strict';
globalThis.Graphs = Object.freeze({
    // As the README draws it: the diagonals 0-3 and 1-2 cross without meeting.
    kantweg: {
        directed: false,
        width: 240,
        height: 290,
        nodes: [
            { name: '0', x: 40, y: 40 },
            { name: '1', x: 200, y: 40 },
            { name: '2', x: 40, y: 180 },
            { name: '3', x: 200, y: 180 },
            { name: '4', x: 120, y: 255 },
        ],
        links: [[0, 1], [0, 2], [0, 3], [1, 2], [1, 3], [2, 3], [2, 4], [3, 4]],
    },
    // Two rows, A to D above E to H; C and D, and E and F, link both ways.
    senkweg: {
        directed: true,
        width: 340,
        height: 160,
        nodes: [
            { name: 'A', x: 30, y: 35 },
            { name: 'B', x: 123, y: 35 },
            { name: 'C', x: 216, y: 35 },
            { name: 'D', x: 310, y: 35 },
            { name: 'E', x: 30, y: 125 },
            { name: 'F', x: 123, y: 125 },
            { name: 'G', x: 216, y: 125 },
            { name: 'H', x: 310, y: 125 },
        ],
        links: [[0, 1], [0, 4], [1, 2], [2, 3], [2, 6], [3, 2], [4, 5], [5, 1], [5, 4], [5, 6], [6, 7], [7, 3]],
    },
});
