/*
 * Runs Like patterns through a controller filter over six strings and compares the record indexes
 * kept. Each table entry gets its own source and controller, so no criterion carries over.
 */
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridDataSource.h"

#include <gtest/gtest.h>

namespace {

class Names : public TGridDataSource {
public:
    std::vector<QString> rows{"Alpha", "alphabet", "Beta", "50% off", "a.b", "axb"};
    int GetRecordCount() override { return int(rows.size()); }
    QVariant GetValue(int r, int) override { return rows[size_t(r)]; }
};

struct LikeCase {
    const char *pattern;
    std::vector<int> records;
};
// GoogleTest finds this overload by argument type and prints the pattern when a case fails,
// instead of raw bytes.
void PrintTo(const LikeCase &c, std::ostream *os) {
    *os << c.pattern;
}
class GridLikeFilter : public ::testing::TestWithParam<LikeCase> {};
TEST_P(GridLikeFilter, WildcardsMatchAndOtherCharactersStandForThemselves) {
    Names src;
    TGridDataController dc;
    TGridFilterCriterion c;
    c.Column = dc.CreateColumn();
    dc.SetCustomDataSource(&src);
    c.Operator = TGridFilterOperator::Like;
    c.Value = QString::fromUtf8(GetParam().pattern);
    dc.AddFilter(c);
    EXPECT_EQ(dc.FilteredRecords(), GetParam().records);
}
// Without wildcards the whole text must match, so "alpha" leaves out "alphabet". A backslash does
// not escape: "%\%%" finds nothing, although "50% off" contains a percent sign.
INSTANTIATE_TEST_SUITE_P(Table, GridLikeFilter,
                         ::testing::Values(LikeCase{"%ALP%", {0, 1}}, LikeCase{"alpha", {0}},
                                           LikeCase{"%ET%", {1, 2}}, LikeCase{"%\\%%", {}},
                                           LikeCase{"50%", {3}}, LikeCase{"a.b", {4}},
                                           LikeCase{"a_b", {4, 5}}, LikeCase{"%", {0, 1, 2, 3, 4, 5}}));

} // namespace
