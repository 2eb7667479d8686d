/* Preloaded into a Qt program on X: writes the time (CLOCK_MONOTONIC,
 * seconds) and size of every picture the window system is sent, one line
 * each, to the file named by FLUSHLOG. A measuring aid for startup.py. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

/* Has the layout of xcb's request cookies, one unsigned sequence number, so the wrappers can hand
   the real functions' results straight back without any xcb header. */
typedef struct { unsigned int sequence; } cookie_t;

/* The plugin that calls these loads libxcb privately: the real functions
 * are found in their libraries by name. */
static void *real(const char *library, const char *name)
{
    /* RTLD_NEXT searches only the global lookup order after this library, so a copy loaded
       privately by a plugin is not found and needs the lookup by file name below. */
    void *f = dlsym(RTLD_NEXT, name);
    if (!f) {
        /* RTLD_NOLOAD gives a handle only when the library is already in the process, so the copy
           in use is preferred and loading comes second. The handle is never closed, which keeps
           the returned address valid. */
        void *h = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
        if (!h) h = dlopen(library, RTLD_NOW);
        if (h) f = dlsym(h, name);
    }
    if (!f) abort();
    return f;
}

/* Writes time, label, target drawable, position and size; 12 s and 345678900 ns print as
   12.345679. */
static void note(const char *what, uint32_t drawable, int x, int y, int w, int h)
{
    /* Opened at the first picture and shared by the three wrappers. While FLUSHLOG is unset or
       cannot be opened it stays null: nothing is written, the next call tries again, and the
       drawing goes on. */
    static FILE *log;
    if (!log) {
        const char *name = getenv("FLUSHLOG");
        if (!name || !(log = fopen(name, "a"))) return;
        /* Line buffering passes each finished line on at its newline, so a program that is killed
           loses none of them. */
        setvbuf(log, NULL, _IOLBF, 0);
    }
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    fprintf(log, "%.6f %s %u %d %d %d %d\n", t.tv_sec + t.tv_nsec / 1e9, what, drawable, x, y, w, h);
}

cookie_t xcb_shm_put_image(void *c, uint32_t drawable, uint32_t gc, uint16_t total_width, uint16_t total_height,
                           uint16_t src_x, uint16_t src_y, uint16_t src_width, uint16_t src_height, int16_t dst_x,
                           int16_t dst_y, uint8_t depth, uint8_t format, uint8_t send_event, uint32_t shmseg,
                           uint32_t offset)
{
    static cookie_t (*next)(void *, uint32_t, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t,
                            int16_t, int16_t, uint8_t, uint8_t, uint8_t, uint32_t, uint32_t);
    /* The real function is looked up once and kept for later calls. */
    if (!next) *(void **)&next = real("libxcb-shm.so.0", "xcb_shm_put_image");
    /* Noted before the request is forwarded. The size is that of the part sent, not the total size
       of the shared picture. */
    note("shmput", drawable, dst_x, dst_y, src_width, src_height);
    return next(c, drawable, gc, total_width, total_height, src_x, src_y, src_width, src_height, dst_x, dst_y, depth,
                format, send_event, shmseg, offset);
}

cookie_t xcb_copy_area(void *c, uint32_t src, uint32_t dst, uint32_t gc, int16_t src_x, int16_t src_y, int16_t dst_x,
                       int16_t dst_y, uint16_t width, uint16_t height)
{
    static cookie_t (*next)(void *, uint32_t, uint32_t, uint32_t, int16_t, int16_t, int16_t, int16_t, uint16_t,
                            uint16_t);
    if (!next) *(void **)&next = real("libxcb.so.1", "xcb_copy_area");
    note("copy", dst, dst_x, dst_y, width, height);
    return next(c, src, dst, gc, src_x, src_y, dst_x, dst_y, width, height);
}

cookie_t xcb_put_image(void *c, uint8_t format, uint32_t drawable, uint32_t gc, uint16_t width, uint16_t height,
                       int16_t dst_x, int16_t dst_y, uint8_t left_pad, uint8_t depth, uint32_t data_len,
                       const uint8_t *data)
{
    static cookie_t (*next)(void *, uint8_t, uint32_t, uint32_t, uint16_t, uint16_t, int16_t, int16_t, uint8_t,
                            uint8_t, uint32_t, const uint8_t *);
    if (!next) *(void **)&next = real("libxcb.so.1", "xcb_put_image");
    note("put", drawable, dst_x, dst_y, width, height);
    return next(c, format, drawable, gc, width, height, dst_x, dst_y, left_pad, depth, data_len, data);
}
