// A printer address on loopback that never answers: it listens, but its queue of waiting
// connections is full and never taken, so a new connection gets no reply at all. Prints its
// port, then stays until its standard input closes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <sys/socket.h>
#include <unistd.h>

int main(void) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address = {0};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, (struct sockaddr*)&address, sizeof address) != 0 || listen(listener, 0) != 0 ||
        getsockname(listener, (struct sockaddr*)&address, &length) != 0) {
        perror("silent-printer");
        return 1;
    }
    for (int i = 0; i < 4; ++i) {
        int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(filler, (struct sockaddr*)&address, sizeof address);
    }
    usleep(50 * 1000);
    printf("%d\n", ntohs(address.sin_port));
    fflush(stdout);
    char buffer[64];
    while (read(0, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
