// Making a payment code's drawing: the payload, the QR symbol and its merged
// rectangles, for a typical IPS and EPC invoice.
#include "bench_support.h"
#include "invoice/payment_codes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace payment_codes;

namespace {
// The clock is read once around 200 calls, so its own cost and resolution are spread thin over the
// short work being timed.
constexpr int calls = 200;
constexpr int rounds = 15;

// The two reports differ just in currency and account. The amount is in cents: 359613 stands for
// 3,596.13.
PaymentDetails typical(const char* currency, const char* account)
{
    PaymentDetails d;
    d.currency = currency;
    d.seller_name = QString::fromUtf8("Đurđević i Šćekić d.o.o.");
    d.seller_address = "Knez Mihailova 1";
    d.seller_city = "Beograd";
    d.bank_account = account;
    d.bic = "COBADEFFXXX";
    d.cents = 359613;
    d.invoice_number = "2024-017";
    d.purpose = "Faktura 2024-017";
    return d;
}

// Microseconds a call: the median and range of `rounds` rounds of `calls` calls.
template <typename Work>
void print_times(const char* what, Work work)
{
    std::vector<double> per_call;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i)
            work();
        // Seconds for the round become microseconds a call: a round of 0.02 s gives 0.02 * 1e6 /
        // 200 = 100 us.
        per_call.push_back(seconds_since(start) * 1e6 / calls);
    }
    std::sort(per_call.begin(), per_call.end());
    // The list is sorted by now, so the ends are the range and index 15 / 2 = 7 is the middle
    // round.
    std::printf("  %s: median %.1f us (range %.1f .. %.1f), %d rounds of %d\n", what, per_call[per_call.size() / 2],
                per_call.front(), per_call.back(), rounds, calls);
}

// Prints the symbol's size, then times the whole path and the rectangle merging alone, so the
// difference shows what payload and symbol cost. Details that give no payload or no symbol end in
// "no code".
void report(const char* label, const PaymentDetails& details)
{
    const auto code = payment_code(details);
    const auto matrix = code ? qr_matrix(code->payload) : std::nullopt;
    if (!matrix) {
        std::printf("%s: no code\n", label);
        return;
    }
    std::printf("%s: %d bytes, %d modules a side, %zu rectangles\n", label, int(code->payload.size()),
                matrix->width, qr_rectangles(*matrix).size());
    // The results are summed and printed at the end, so that the optimiser cannot drop the timed
    // work as unused.
    size_t sink = 0;
    print_times("payload + symbol + rectangles", [&] {
        // Dereferenced without a check: this relies on the same details having produced a symbol
        // just above.
        const auto made = qr_matrix(payment_code(details)->payload);
        sink += qr_rectangles(*made).size();
    });
    print_times("rectangles of a made symbol", [&] { sink += qr_rectangles(*matrix).size(); });
    std::printf("  [sink %zu]\n", sink);
}

} // namespace

int main()
{
    report("IPS", typical("RSD", "160-12345-95"));
    report("EPC", typical("EUR", "DE89 3704 0044 0532 0130 00"));
    return 0;
}
