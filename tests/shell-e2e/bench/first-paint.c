/* Waits until a pixel of the screen reaches a colour and says when, for the start-up benchmark.
 * usage: first-paint X Y RRGGBB TIMEOUT-MS [FIELD-X FIELD-Y]
 * Prints the milliseconds from its own start (started beside the program measured) to the
 * first poll that sees the colour, within a few steps per channel (renderers blend a little
 * differently); exits 1 on time-out.
 * With a field's point it then clicks the field and types "m" every 30 ms, as an impatient
 * cashier would, and prints a second line: the milliseconds to the first poll that sees typed
 * text in the field (a band of dark pixels to the right of its left edge, more than a caret). */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static void pause_ms(long ms) {
    struct timespec pause = {0, ms * 1000000L};
    nanosleep(&pause, NULL);
}

static int near_colour(unsigned long pixel, unsigned long want) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = (int)((pixel >> shift) & 0xff) - (int)((want >> shift) & 0xff);
        if (d > 6 || d < -6) return 0;
    }
    return 1;
}

/* Dark pixels (every channel under 0x70) in a band 24 px tall, 220 px wide, around the point. */
static int dark_pixels(Display *dpy, Window root, int x, int y) {
    XImage *image = XGetImage(dpy, root, x - 30, y - 12, 220, 24, AllPlanes, ZPixmap);
    if (!image) return 0;
    int dark = 0;
    for (int j = 0; j < 24; j++)
        for (int i = 0; i < 220; i++) {
            const unsigned long p = XGetPixel(image, i, j);
            if (((p >> 16) & 0xff) < 0x70 && ((p >> 8) & 0xff) < 0x70 && (p & 0xff) < 0x70) dark++;
        }
    XDestroyImage(image);
    return dark;
}

int main(int argc, char **argv) {
    if (argc != 5 && argc != 7) {
        fprintf(stderr, "usage: first-paint X Y RRGGBB TIMEOUT-MS [FIELD-X FIELD-Y]\n");
        return 2;
    }
    const double start = now_ms();
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) return 2;
    const int x = atoi(argv[1]), y = atoi(argv[2]);
    const unsigned long want = strtoul(argv[3], NULL, 16);
    const double limit = atof(argv[4]);
    const Window root = DefaultRootWindow(dpy);
    int painted = 0;
    while (now_ms() - start < limit) {
        XImage *image = XGetImage(dpy, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image) {
            const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
            XDestroyImage(image);
            if (near_colour(pixel, want)) {
                printf("%.1f\n", now_ms() - start);
                fflush(stdout);
                painted = 1;
                break;
            }
        }
        pause_ms(2);
    }
    if (!painted) return 1;
    if (argc == 5) return 0;

    const int fx = atoi(argv[5]), fy = atoi(argv[6]);
    const KeyCode m = XKeysymToKeycode(dpy, XK_m);
    double last_click = -1e9;
    while (now_ms() - start < limit) {
        /* A click now and then, as one made before the page could take it is lost; a second apart,
         * since two close together select the word typed so far and the next key replaces it. */
        if (now_ms() - last_click > 1000) {
            XTestFakeMotionEvent(dpy, -1, fx, fy, 0);
            XTestFakeButtonEvent(dpy, 1, True, 0);
            XTestFakeButtonEvent(dpy, 1, False, 0);
            last_click = now_ms();
        }
        XTestFakeKeyEvent(dpy, m, True, 0);
        XTestFakeKeyEvent(dpy, m, False, 0);
        XFlush(dpy);
        for (int i = 0; i < 15; i++) {
            if (dark_pixels(dpy, root, fx, fy) > 60) {
                printf("%.1f\n", now_ms() - start);
                return 0;
            }
            pause_ms(2);
        }
    }
    return 1;
}
