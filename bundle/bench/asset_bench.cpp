// asset-bench [EXECUTABLE]
//
// Measures the real asset table: the time to build the store as start-up does, the median and
// 99th-percentile time to answer a request (lookup, decompression, headers) for pages and for
// every stored file, the table's sizes, and the size of EXECUTABLE when one is named.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bundle/asset_store.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Figures {
    double median = 0;
    double p99 = 0;
    double max = 0;
};

// Takes the samples by value because it sorts them. There must be at least one, since back() and
// the index clamp both need an element.
Figures figures(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    // Picks the sample at index q times n, without interpolation: with 200 samples the median is
    // index 100 and the 99th percentile index 198. The clamp keeps a q near 1 inside the vector.
    auto at = [&](double q) { return samples[std::min(samples.size() - 1, static_cast<std::size_t>(q * samples.size()))]; };
    return {at(0.5), at(0.99), samples.back()};
}

}  // namespace

int main(int argc, char** argv) {
    const auto& table = kx::bundle::embedded_asset_table();

    std::vector<double> builds;
    // Whatever is made once on first use, such as the app_config() static, is paid for in the
    // first pass, so the median shows the cost of a repeated build.
    for (int i = 0; i < 200; ++i) {
        const auto t0 = Clock::now();
        auto store = kx::bundle::make_asset_store();
        // The clock is read before the store goes out of scope, so its destruction is not timed.
        builds.push_back(micros(Clock::now() - t0));
    }
    const auto store = kx::bundle::make_asset_store();

    std::size_t streams = 0, raw = 0, pages = 0;
    std::vector<std::string> page_urls, all_urls;
    for (const auto& e : table.entries) {
        streams += e.stream.size();
        raw += e.size;
        all_urls.push_back("kalvendrix://app.localhost" + std::string(e.key));
        // Turns a key such as "/login/index.html" into a request for "/login/", which makes the
        // store try several candidate keys before it hits. The full-key addresses in all_urls hit
        // on the first one.
        if (e.key.ends_with("/index.html")) {
            ++pages;
            // As the web view asks for a route: the folder with a trailing slash.
            page_urls.push_back("kalvendrix://app.localhost" +
                                std::string(e.key.substr(0, e.key.size() - std::string_view("index.html").size())));
        }
    }

    // Times each answer on its own, going through the whole list once per round so that repeats of
    // one address are spread out.
    auto measure = [&](const std::vector<std::string>& urls, int rounds) {
        std::vector<double> samples;
        std::size_t sink = 0;
        for (int r = 0; r < rounds; ++r)
            for (const std::string& u : urls) {
                const auto t0 = Clock::now();
                const auto answer = store->answer(u);
                samples.push_back(micros(Clock::now() - t0));
                // Using the answer's sizes keeps the timed work observable; the addition itself
                // falls outside the timed span.
                sink += answer.body.size() + answer.headers.size();
            }
        if (sink == 0) std::printf("(no bytes answered)\n");
        return figures(std::move(samples));
    };
    // Aims at about 20000 samples whatever the table's size: 40 pages give 500 rounds. The inner
    // max avoids a division by zero when the table has no pages, the outer one keeps at least one
    // round.
    const int rounds = std::max(1, static_cast<int>(20000 / std::max<std::size_t>(1, page_urls.size())));
    const Figures page = measure(page_urls, rounds);
    const Figures any = measure(all_urls, std::max(1, static_cast<int>(20000 / all_urls.size())));
    const Figures build = figures(builds);

    std::printf("entries                  %zu (%zu pages, %zu script hashes)\n", table.entries.size(), pages,
                table.global_script_hashes.size());
    std::printf("web build, uncompressed  %zu bytes\n", raw);
    std::printf("Brotli streams           %zu bytes\n", streams);
    std::printf("store build at start-up  median %.1f us, p99 %.1f us\n", build.median, build.p99);
    std::printf("page request             median %.1f us, p99 %.1f us, max %.1f us\n", page.median, page.p99, page.max);
    std::printf("any stored file          median %.1f us, p99 %.1f us, max %.1f us\n", any.median, any.p99, any.max);
    if (argc > 1) {
        std::error_code ec;
        // The error_code overload reports a missing or unreadable file in the output instead of
        // throwing.
        const auto size = std::filesystem::file_size(argv[1], ec);
        if (ec) std::printf("executable               %s: %s\n", argv[1], ec.message().c_str());
        else std::printf("executable               %ju bytes (%s)\n", static_cast<std::uintmax_t>(size), argv[1]);
    }
    return 0;
}
