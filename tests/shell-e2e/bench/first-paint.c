/* Waits until a pixel of the screen reaches a colour and says when, for the start-up benchmark.
 * usage: first-paint X Y RRGGBB TIMEOUT-MS
 * Prints the milliseconds from its own start (started beside the program measured) to the
 * first poll that sees the colour, within a few steps per channel (renderers blend a little
 * differently); exits 1 on time-out. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

int main(int argc, char **argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: first-paint X Y RRGGBB TIMEOUT-MS\n");
        return 2;
    }
    const double start = now_ms();
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) return 2;
    const int x = atoi(argv[1]), y = atoi(argv[2]);
    const unsigned long want = strtoul(argv[3], NULL, 16);
    const double limit = atof(argv[4]);
    const Window root = DefaultRootWindow(dpy);
    while (now_ms() - start < limit) {
        XImage *image = XGetImage(dpy, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image) {
            const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
            XDestroyImage(image);
            int near = 1;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int d = (int)((pixel >> shift) & 0xff) - (int)((want >> shift) & 0xff);
                if (d > 6 || d < -6) near = 0;
            }
            if (near) {
                printf("%.1f\n", now_ms() - start);
                return 0;
            }
        }
        struct timespec pause = {0, 2000000};
        nanosleep(&pause, NULL);
    }
    return 1;
}
