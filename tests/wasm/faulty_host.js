// A WASI host of the tests' own: node:wasi's, with faults that other hosts
// have put in its import object, so that the WebAssembly programs can be run
// under them:
//   node faulty_host.js FAULT[,FAULT...] PROGRAM.wasm [ARGUMENT...]
// Each FAULT is one of:
//   poll-fails-on-streams:ERRNO  poll_oneoff answers ERRNO where it is asked to wait on a stream
//   poll-errs-on-streams         poll_oneoff gives each stream's event the error ENOTSUP
//   nothing-waits                poll_oneoff answers ENOTSUP, for the clock too
//   write-again:COUNT            the first COUNT fd_write calls on standard output answer EAGAIN
//   read-again:COUNT             the first COUNT fd_read calls on standard input answer EAGAIN
//   write-overclaims             fd_write on standard output writes what it is given and
//                                says it wrote one byte more
//   read-overclaims              fd_read on standard input says it read one byte more than asked
//   write-fails:ERRNO            fd_write on standard output answers ERRNO
//   read-fails:ERRNO             fd_read on standard input answers ERRNO
'use strict';
// node:wasi's note that it is experimental is kept off standard error, which
// the tests read as the program's.
const emitWarning = process.emitWarning;
process.emitWarning = () => {};
const { WASI } = require('node:wasi');
process.emitWarning = emitWarning;
const fs = require('node:fs');

const ENOTSUP = 58;
const EAGAIN = 6;
const SUBSCRIPTION_SIZE = 48;
const EVENT_SIZE = 32;
const CLOCK = 0;

const [faultList, program, ...programArguments] = process.argv.slice(2);
const faults = new Map(faultList.split(',').map((fault) => {
    const [name, value] = fault.split(':');
    return [name, value === undefined ? true : Number(value)];
}));

const wasi = new WASI({ version: 'preview1', args: [program, ...programArguments], env: {}, returnOnExit: true });
const real = wasi.wasiImport;
let memory;
const view = () => new DataView(memory.buffer);

// The number of bytes that the iovecs at iovs offer.
function offered(iovs, count) {
    let total = 0;
    for (let at = 0; at < count; ++at) {
        total += view().getUint32(iovs + at * 8 + 4, true);
    }
    return total;
}

// Counts down a fault that answers the first COUNT calls: true while it does.
function countedDown(name) {
    const left = faults.get(name);
    if (left === undefined || left === 0) {
        return false;
    }
    faults.set(name, left - 1);
    return true;
}

// A transfer on the stream with the faults of its direction: write or read.
function transfer(direction, stream) {
    return (fd, iovs, count, countPointer) => {
        if (fd !== stream) {
            return real[`fd_${direction}`](fd, iovs, count, countPointer);
        }
        if (countedDown(`${direction}-again`)) {
            return EAGAIN;
        }
        if (faults.has(`${direction}-fails`)) {
            return faults.get(`${direction}-fails`);
        }
        const result = real[`fd_${direction}`](fd, iovs, count, countPointer);
        if (result === 0 && faults.has(`${direction}-overclaims`)) {
            view().setUint32(countPointer, offered(iovs, count) + 1, true);
        }
        return result;
    };
}

function pollOneoff(subscriptions, events, count, eventCountPointer) {
    const types = [];
    for (let at = 0; at < count; ++at) {
        types.push(view().getUint8(subscriptions + at * SUBSCRIPTION_SIZE + 8));
    }
    const onStreams = types.some((type) => type !== CLOCK);
    if (faults.has('nothing-waits')) {
        return ENOTSUP;
    }
    if (onStreams && faults.has('poll-fails-on-streams')) {
        return faults.get('poll-fails-on-streams');
    }
    if (onStreams && faults.has('poll-errs-on-streams')) {
        const memoryView = view();
        types.forEach((type, at) => {
            const event = events + at * EVENT_SIZE;
            for (let byte = 0; byte < EVENT_SIZE; ++byte) {
                memoryView.setUint8(event + byte, 0);
            }
            memoryView.setBigUint64(event, memoryView.getBigUint64(subscriptions + at * SUBSCRIPTION_SIZE, true), true);
            memoryView.setUint16(event + 8, ENOTSUP, true);
            memoryView.setUint8(event + 10, type);
        });
        memoryView.setUint32(eventCountPointer, count, true);
        return 0;
    }
    return real.poll_oneoff(subscriptions, events, count, eventCountPointer);
}

const instance = new WebAssembly.Instance(new WebAssembly.Module(fs.readFileSync(program)), {
    wasi_snapshot_preview1: {
        ...real,
        fd_write: transfer('write', 1),
        fd_read: transfer('read', 0),
        poll_oneoff: pollOneoff,
    },
});
memory = instance.exports.memory;
process.exitCode = wasi.start(instance) ?? 0;
