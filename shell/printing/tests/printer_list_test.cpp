/*
 * Checks the JSON answer built from the spooler's queues: names are trimmed, blank ones dropped,
 * and the order and default flag kept.
 */
#include <gtest/gtest.h>

#include "printing/printer_list.hpp"

namespace {

using kx::Json;
using kx::platform::print::SpoolerQueue;

TEST(PrinterList, TrimsNamesSkipsBlanksAndKeepsOrderAndDefault) {
    // Five queues go in and three come out. The blank default is dropped without its flag passing
    // to another printer.
    const std::vector<SpoolerQueue> queues = {
        {"  Counter\t", true}, {"", true}, {" \n ", false}, {"Kitchen", false}, {"A4 Office", false},
    };
    const Json expected = Json::parse(R"([
        {"name": "Counter", "is_default": true},
        {"name": "Kitchen", "is_default": false},
        {"name": "A4 Office", "is_default": false}
    ])");
    EXPECT_EQ(kx::printing::printer_list_answer(queues), expected);
}

TEST(PrinterList, AnswerTextNamesThenDefaultByteForByte) {
    const Json answer = kx::printing::printer_list_answer({{"Counter", true}, {"Labels", false}});
    // Comparing the dumped text also pins the member order.
    EXPECT_EQ(answer.dump(), R"([{"name":"Counter","is_default":true},{"name":"Labels","is_default":false}])");
}

TEST(PrinterList, NoPrintersIsAnEmptyArray) {
    const Json answer = kx::printing::printer_list_answer({});
    EXPECT_TRUE(answer.is_array());
    EXPECT_EQ(answer.dump(), "[]");
}

}  // namespace
