// A WASI preview 1 host for the calls kantweg and senkweg make, made by
// binaryen's Asyncify to unwind their stack where they read: the standard
// streams as a terminal (so that each line is written at once), the program's
// name as its one argument, no environment and no files. It needs no page:
// its test runs it in Node.
'use strict';
globalThis.WasiHost = (() => {
    const Errno = { success: 0, badDescriptor: 8, notSupported: 58, invalidSeek: 70 };
    const characterDevice = 2;
    const Rights = { read: 1n << 1n, write: 1n << 6n, pollReadWrite: 1n << 27n };
    // Asyncify's states, as asyncify_get_state() gives them.
    const Unwinding = 1;
    const Rewinding = 2;
    const pageSize = 65536;

    class ProgramExit {
        constructor(status) {
            this.status = status;
        }
    }

    // The program of a hexadecimal text, as programs.js carries it.
    function bytesOf(hex) {
        const bytes = new Uint8Array(hex.length / 2);
        for (let i = 0; i < bytes.length; i++) {
            bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
        }
        return bytes;
    }

    // The imports of one run. write(bytes) takes what the program writes to
    // stdout or stderr; readLine() gives, as a promise, the bytes of its next
    // read, while the program's stack is unwound.
    function imports(name, write, readLine, run) {
        const encodedName = new TextEncoder().encode(`${name}\0`);
        const memory = () => new DataView(run.exports.memory.buffer);
        const bytesAt = (address, length) => new Uint8Array(run.exports.memory.buffer, address, length);
        const iovecs = (address, count) =>
            Array.from({ length: count }, (_, i) => bytesAt(memory().getUint32(address + 8 * i, true),
                                                              memory().getUint32(address + 8 * i + 4, true)));
        const standardStream = (fd) => fd >= 0 && fd <= 2;
        return {
            args_sizes_get(countAddress, sizeAddress) {
                memory().setUint32(countAddress, 1, true);
                memory().setUint32(sizeAddress, encodedName.length, true);
                return Errno.success;
            },
            args_get(argvAddress, bufferAddress) {
                memory().setUint32(argvAddress, bufferAddress, true);
                bytesAt(bufferAddress, encodedName.length).set(encodedName);
                return Errno.success;
            },
            fd_fdstat_get(fd, address) {
                if (!standardStream(fd)) {
                    return Errno.badDescriptor;
                }
                const view = memory();
                view.setUint8(address, characterDevice);
                view.setUint16(address + 2, 0, true);
                view.setBigUint64(address + 8, (fd === 0 ? Rights.read : Rights.write) | Rights.pollReadWrite, true);
                view.setBigUint64(address + 16, 0n, true);
                return Errno.success;
            },
            fd_write(fd, iovecsAddress, count, writtenAddress) {
                if (fd !== 1 && fd !== 2) {
                    return Errno.badDescriptor;
                }
                let written = 0;
                for (const bytes of iovecs(iovecsAddress, count)) {
                    write(bytes);
                    written += bytes.length;
                }
                memory().setUint32(writtenAddress, written, true);
                return Errno.success;
            },
            // With no input at hand, the program's stack is unwound and the host
            // waits for a line; then the stack is rewound, and this call made again.
            fd_read(fd, iovecsAddress, count, readAddress) {
                if (fd !== 0) {
                    return Errno.badDescriptor;
                }
                const { exports } = run;
                if (exports.asyncify_get_state() === Rewinding) {
                    exports.asyncify_stop_rewind();
                } else if (run.input.length === 0) {
                    run.line = readLine();
                    if (run.unwindData === 0) {
                        run.unwindData = exports.memory.grow(1) * pageSize;
                    }
                    memory().setUint32(run.unwindData, run.unwindData + 8, true);
                    memory().setUint32(run.unwindData + 4, run.unwindData + pageSize, true);
                    exports.asyncify_start_unwind(run.unwindData);
                    return Errno.success;
                }
                let read = 0;
                for (const buffer of iovecs(iovecsAddress, count)) {
                    const part = run.input.subarray(0, buffer.length);
                    buffer.set(part);
                    run.input = run.input.subarray(part.length);
                    read += part.length;
                }
                memory().setUint32(readAddress, read, true);
                return Errno.success;
            },
            fd_seek(fd) {
                return standardStream(fd) ? Errno.invalidSeek : Errno.badDescriptor;
            },
            fd_close(fd) {
                return standardStream(fd) ? Errno.success : Errno.badDescriptor;
            },
            // Only a stream that is not ready is polled, and these always are.
            poll_oneoff() {
                return Errno.notSupported;
            },
            proc_exit(status) {
                throw new ProgramExit(status);
            },
        };
    }

    // Runs a compiled program to its end and gives its exit status; a fault
    // of the program or of the engine rejects, with the engine's error. Where
    // the program imports more than WASI (the page's own build tells it each
    // step of its search), moreImports(memory) gives those imports, with
    // memory() the program's memory as it is at each call.
    async function run(module, { name, write, readLine, moreImports = () => ({}) }) {
        const state = { exports: null, input: new Uint8Array(0), line: null, unwindData: 0 };
        const instance = await WebAssembly.instantiate(module, {
            ...moreImports(() => state.exports.memory.buffer),
            wasi_snapshot_preview1: imports(name, write, readLine, state),
        });
        state.exports = instance.exports;
        try {
            state.exports._start();
            while (state.exports.asyncify_get_state() === Unwinding) {
                state.exports.asyncify_stop_unwind();
                state.input = await state.line;
                state.exports.asyncify_start_rewind(state.unwindData);
                state.exports._start();
            }
        } catch (error) {
            if (!(error instanceof ProgramExit)) {
                throw error;
            }
            return error.status;
        }
        return 0;
    }

    return Object.freeze({ bytesOf, run });
})();
