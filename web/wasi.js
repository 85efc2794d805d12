// A small WASI preview 1 for a program of this project, in a browser's worker or in Node.js:
// standard input, output and error are a terminal (character devices, no seek), the program
// gets no arguments, no environment and no directory. Reading and writing may wait: the
// module is transformed by Binaryen's Asyncify (wasm-opt --asyncify) for fd_read and
// fd_write, and where the page's read() or write() returns a promise, the program's stack is
// unwound into a buffer, the promise awaited, and the stack rewound; the call then returns
// the promise's result, as a blocking call would. Every other import that a module names
// answers ENOSYS.
//
//     const status = await runProgram(module, { read, write });
//
// read(size): the next bytes of standard input, at most size of them (an empty array at the
// end of the input), or a promise of them. write(fd, bytes): the bytes written to
// descriptor 1 or 2, a view of the program's memory that is valid during the call only
// (copy what you keep); it returns nothing, or a promise to wait for before the program goes
// on. The result is the exit status; a trap rejects with the WebAssembly.RuntimeError.

const SUCCESS = 0;
const EBADF = 8;
const ENOSYS = 52;
const ESPIPE = 70;
const FILETYPE_CHARACTER_DEVICE = 2;
const EVENTTYPE_CLOCK = 0;

// The structures that the calls read and write: each field's byte offset, by its name in
// WASI preview 1, and the size of one where an array of them is walked or one is cleared.
const LAYOUT = {
    iovec: { size: 8, buf: 0, buf_len: 4 },
    fdstat: { fs_filetype: 0, fs_flags: 2, fs_rights_base: 8, fs_rights_inheriting: 16 },
    filestat: { size: 64, dev: 0, ino: 8, filetype: 16, nlink: 24 },
    subscription: { size: 48, userdata: 0, type: 8 },
    event: { size: 32, userdata: 0, error: 8, type: 10, fd_readwrite_nbytes: 16 },
    // Asyncify's own: where the unwound stack is written next, and where its buffer ends.
    asyncify_data: { size: 8, stack_at: 0, stack_end: 4 },
};
// The rights bits that are named here, by their names in WASI preview 1.
const RIGHT = { fd_seek: 1n << 2n, fd_tell: 1n << 5n };
// Every right but seeking and telling the position, which a terminal does not have: their
// presence is what tells wasi-libc's isatty() that a character device is not a terminal.
const TERMINAL_RIGHTS = BigInt.asUintN(64, ~(RIGHT.fd_seek | RIGHT.fd_tell));

// Asyncify's states, as asyncify_get_state() gives them.
const ASYNCIFY_UNWINDING = 1;
// The buffer that holds the unwound stack: a page of its own, grown past the memory the
// module asked for before it starts, where its allocator (which grows memory at the end) never
// goes.
const ASYNCIFY_PAGE = 65536;

class Exit {
    constructor(status) {
        this.status = status;
    }
}

export async function runProgram(module, { read, write }) {
    let instance = null;
    // Views of the memory, made again only when it has grown (which replaces its buffer): a
    // table's every line is a call that reads and writes them.
    let memoryView = null, memoryBytes = null;
    const refresh = () => {
        const buffer = instance.exports.memory.buffer;
        memoryView = new DataView(buffer);
        memoryBytes = new Uint8Array(buffer);
    };
    // Growing the memory detaches its old buffer, whose views then have no bytes (the memory
    // always has some): cheaper to ask than the memory's buffer, which every call would.
    const current = () => {
        if (memoryBytes === null || memoryBytes.byteLength === 0)
            refresh();
    };
    const view = () => {
        current();
        return memoryView;
    };
    const bytes = (ptr, len) => {
        current();
        return memoryBytes.subarray(ptr, ptr + len);
    };
    const closed = new Set();
    const open = (fd) => fd >= 0 && fd <= 2 && !closed.has(fd);

    // Asyncify's states and the one call that is waiting.
    let dataAddress = 0;
    let pending = null;  // the promise that unwound the stack
    let result = 0;  // its value, returned when the stack is rewound
    let rewinding = false;  // the state Asyncify is in at the call that unwound, once it is back
    const suspending = (fn) => (fd, list, count, done) => {
        if (rewinding) {  // the call is back
            rewinding = false;
            instance.exports.asyncify_stop_rewind();
            return result;
        }
        const value = fn(fd, list, count, done);
        if (!(value instanceof Promise))
            return value;
        pending = value;
        const v = view();
        v.setUint32(dataAddress + LAYOUT.asyncify_data.stack_at, dataAddress + LAYOUT.asyncify_data.size, true);
        v.setUint32(dataAddress + LAYOUT.asyncify_data.stack_end, dataAddress + ASYNCIFY_PAGE, true);
        instance.exports.asyncify_start_unwind(dataAddress);
        return 0;
    };

    // The iovec arrays: [(pointer, length)...].
    const iovecs = (ptr, count) => {
        const v = view();
        const list = [];
        for (let i = 0; i < count; i++) {
            const at = ptr + LAYOUT.iovec.size * i;
            list.push([v.getUint32(at + LAYOUT.iovec.buf, true), v.getUint32(at + LAYOUT.iovec.buf_len, true)]);
        }
        return list;
    };

    const wasi = {
        fd_read(fd, iovs, count, nread) {
            if (fd !== 0 || !open(fd))
                return EBADF;
            const list = iovecs(iovs, count);
            const scatter = (data) => {
                let done = 0;
                for (const [ptr, len] of list) {
                    const n = Math.min(len, data.length - done);
                    bytes(ptr, n).set(data.subarray(done, done + n));
                    done += n;
                    if (n < len)
                        break;
                }
                view().setUint32(nread, done, true);
                return SUCCESS;
            };
            const data = read(list.reduce((sum, [, len]) => sum + len, 0));
            return data instanceof Promise ? data.then(scatter) : scatter(data);
        },
        fd_write(fd, iovs, count, nwritten) {
            if (fd < 1 || !open(fd))
                return EBADF;
            // One buffer (the usual case) is handed over as a view of the memory, several as
            // one copy.
            let data;
            if (count === 1) {
                const v = view();
                data = bytes(v.getUint32(iovs + LAYOUT.iovec.buf, true), v.getUint32(iovs + LAYOUT.iovec.buf_len, true));
            } else {
                const list = iovecs(iovs, count);
                data = new Uint8Array(list.reduce((sum, [, len]) => sum + len, 0));
                let at = 0;
                for (const [ptr, len] of list) {
                    data.set(bytes(ptr, len), at);
                    at += len;
                }
            }
            const total = data.length;
            const wait = total > 0 ? write(fd, data) : undefined;
            if (wait instanceof Promise) {
                return wait.then(() => {
                    view().setUint32(nwritten, total, true);
                    return SUCCESS;
                });
            }
            view().setUint32(nwritten, total, true);
            return SUCCESS;
        },
        fd_close(fd) {
            if (!open(fd))
                return EBADF;
            closed.add(fd);
            return SUCCESS;
        },
        fd_fdstat_get(fd, ptr) {
            if (!open(fd))
                return EBADF;
            const v = view();
            v.setUint8(ptr + LAYOUT.fdstat.fs_filetype, FILETYPE_CHARACTER_DEVICE);
            v.setUint16(ptr + LAYOUT.fdstat.fs_flags, 0, true);  // blocking, not appending
            v.setBigUint64(ptr + LAYOUT.fdstat.fs_rights_base, TERMINAL_RIGHTS, true);
            v.setBigUint64(ptr + LAYOUT.fdstat.fs_rights_inheriting, TERMINAL_RIGHTS, true);
            return SUCCESS;
        },
        fd_filestat_get(fd, ptr) {
            if (!open(fd))
                return EBADF;
            bytes(ptr, LAYOUT.filestat.size).fill(0);
            const v = view();
            v.setUint8(ptr + LAYOUT.filestat.filetype, FILETYPE_CHARACTER_DEVICE);
            v.setBigUint64(ptr + LAYOUT.filestat.ino, BigInt(fd + 1), true);  // a node of its own
            v.setBigUint64(ptr + LAYOUT.filestat.nlink, 1n, true);
            return SUCCESS;
        },
        fd_seek(fd) {
            return open(fd) ? ESPIPE : EBADF;
        },
        // Reading never fails with EAGAIN here, so a program has no reason to poll; where it
        // does, every descriptor is ready and every clock has run out.
        poll_oneoff(subscriptions, events, count, nevents) {
            const v = view();
            const { subscription: S, event: E } = LAYOUT;
            for (let i = 0; i < count; i++) {
                const s = subscriptions + S.size * i, e = events + E.size * i;
                bytes(e, E.size).fill(0);
                v.setBigUint64(e + E.userdata, v.getBigUint64(s + S.userdata, true), true);
                const type = v.getUint8(s + S.type);
                v.setUint8(e + E.type, type);
                if (type !== EVENTTYPE_CLOCK)
                    v.setBigUint64(e + E.fd_readwrite_nbytes, 1n, true);
            }
            v.setUint32(nevents, count, true);
            return SUCCESS;
        },
        proc_exit(status) {
            throw new Exit(status);
        },
    };

    const imports = {};
    for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
        if (kind !== 'function')
            continue;
        imports[from] ??= {};
        let fn = from === 'wasi_snapshot_preview1' ? wasi[name] : undefined;
        if (fn === undefined)
            fn = () => ENOSYS;
        else if (name === 'fd_read' || name === 'fd_write')
            fn = suspending(fn);
        imports[from][name] = fn;
    }
    instance = await WebAssembly.instantiate(module, imports);
    const { exports } = instance;
    if (typeof exports.asyncify_start_unwind !== 'function')
        throw new Error('the module is not transformed by wasm-opt --asyncify');
    dataAddress = exports.memory.grow(1) * 65536;

    for (;;) {
        try {
            exports._start();
        } catch (error) {
            if (error instanceof Exit)
                return error.status;
            throw error;
        }
        if (exports.asyncify_get_state() !== ASYNCIFY_UNWINDING)  // returned from main: status 0
            return 0;
        exports.asyncify_stop_unwind();
        result = await pending;
        pending = null;
        rewinding = true;
        exports.asyncify_start_rewind(dataAddress);
    }
}
