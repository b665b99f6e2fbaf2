/*
 * Exercises an amount editor that compares its value with a computed one, then a label editor that
 * behaves like a field. The check tests set the value, then the computed amount, pump the event
 * loop and read the state, the button and the tooltip. Others cover what happens to typed text,
 * which is taken or refused when editing finishes, and a pass that sets the display formats of a
 * whole window.
 */
#include "kit/Kv7EditMontant.h"
#include "kit/Kv7LabelEdit.h"
#include "kit/Kv7NumberFormats.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace {

// Delivers the queued events; the tests call it between changing an amount and reading the check
// state.
void Pump() {
    QCoreApplication::processEvents();
}

struct CheckCase {
    double stored, computed;
    int state; // 0 green, 1 red
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CheckCase; without it a failure would print raw bytes.
void PrintTo(const CheckCase &c, std::ostream *os) {
    *os << c.stored << " vs " << c.computed;
}

class AmountCheck : public ::testing::TestWithParam<CheckCase> {};
TEST_P(AmountCheck, GreenWithinEpsilonRedBeyond) {
    const CheckCase c = GetParam();
    Tkv7EditMontant e;
    EXPECT_FALSE(e.CheckButtonVisible()) << "hidden until the first check";
    e.SetValue(c.stored);
    e.Properties().SetValueCalculated(c.computed);
    Pump();
    EXPECT_TRUE(e.CheckButtonVisible());
    EXPECT_EQ(e.CheckState(), c.state);
    EXPECT_EQ(e.Properties().Down(), c.state == 1);
}
// The limit lies between the two sides of each pair: a gap of 0.005 stays green whichever amount
// is larger, while 0.01 is already red. Two zeros still count as a check and make the button
// appear.
INSTANTIATE_TEST_SUITE_P(Boundaries, AmountCheck,
                         ::testing::Values(CheckCase{100.00, 100.005, 0}, CheckCase{100.00, 100.01, 1},
                                           CheckCase{100.00, 99.995, 0}, CheckCase{100.00, 100.02, 1},
                                           CheckCase{0, 0, 0}));

TEST(AmountEditor, HintGivesBothAmountsAndEveryCheckReports) {
    Tkv7EditMontant e;
    e.SetHint("Total net");
    e.SetValue(1234.5);
    e.Properties().SetValueCalculated(1234.52);
    Pump();
    EXPECT_EQ(e.toolTip(),
              QStringLiteral("la Valeur stockée: 1 234.50 est différente de celle calculée: 1 234.52"));
    // Setting the same mismatching amount again reports again.
    e.setToolTip(QString());
    // The tooltip is read with no Pump in between, so the report has to be made during this call,
    // even though the computed amount has not changed since it was emptied.
    e.Properties().SetValueCalculated(1234.52);
    EXPECT_FALSE(e.toolTip().isEmpty());
    // Once the amounts agree, the tooltip goes back to the editor's own hint.
    e.Properties().SetValueCalculated(1234.5);
    Pump();
    EXPECT_EQ(e.CheckState(), 0);
    EXPECT_EQ(e.toolTip(), QStringLiteral("Total net"));
}

TEST(AmountEditor, ButtonWritesTheComputedAmountUnlessReadOnly) {
    Tkv7EditMontant e;
    int clicks = 0;
    e.Properties().OnBoutonClick = [&](TKv7CustomEditMontant *) { ++clicks; };
    e.SetValue(100);
    e.Properties().SetValueCalculated(120);
    e.Properties().SetReadOnly(true);
    // Read-only blocks the write but not the event: the value stays at 100 while the handler is
    // still called.
    e.ClickCheckButton();
    EXPECT_DOUBLE_EQ(e.Value(), 100);
    EXPECT_EQ(clicks, 1);
    e.Properties().SetReadOnly(false);
    e.ClickCheckButton();
    EXPECT_DOUBLE_EQ(e.Value(), 120);
    EXPECT_EQ(clicks, 2);
    Pump();
    // The write made the value equal to the computed 120, so the check has turned green without a
    // new computed amount.
    EXPECT_EQ(e.CheckState(), 0);
}

TEST(AmountEditor, SetValueLeavesWhatTheUserTyped) {
    QWidget w;
    Tkv7EditMontant e(&w);
    e.SetValue(10);
    e.setFocus();
    e.selectAll();
    e.insert("55"); // typed, not yet posted
    emit e.textEdited(e.text());
    // A pending edit wins over a value set by code: the text stays 55, and finishing the edit
    // makes 55 the value, not 20.
    e.SetValue(20);
    EXPECT_EQ(e.text(), QStringLiteral("55"));
    emit e.editingFinished();
    EXPECT_DOUBLE_EQ(e.Value(), 55);
}

TEST(AmountEditor, WindowFormatsSkipTotalDevise) {
    QWidget w;
    auto *a = new Tkv7EditMontant(&w);
    a->setObjectName("TotalTTC");
    auto *devise = new Tkv7EditMontant(&w);
    devise->setObjectName("TotalDevise");
    devise->SetDisplayFormat("0.0000");
    auto *cur = new TCurrencyEdit(&w);
    cur->setObjectName("edTauxRemise");
    cur->SetDisplayFormat("0.00");
    auto *calc = new TCalcEdit(&w);
    calc->setObjectName("ResteAPayer");
    // The pass works on the window's children, so their names and own formats are set beforehand.
    // The plain amount and the calculator get the two-decimal money format; TotalDevise keeps four
    // decimals and edTauxRemise its own two.
    AppliquerFormatsMontants(&w, false);
    EXPECT_EQ(a->DisplayFormat(), FormatMonetaire(2));
    EXPECT_EQ(a->EditFormat(), QStringLiteral("#,0.00"));
    EXPECT_EQ(devise->DisplayFormat(), QStringLiteral("0.0000"));
    EXPECT_EQ(cur->DisplayFormat(), QStringLiteral("0.00")) << "rates keep theirs";
    EXPECT_EQ(calc->DisplayFormat(), FormatMonetaire(2));
    // The new format must also apply to values set after the pass.
    calc->SetValue(-1500);
    EXPECT_EQ(calc->text(), FormaterMontant(-1500, 2));
}

TEST(LabelEditor, CaptionFollowsValueAndRefusesItselfAsFocusControl) {
    QWidget w;
    auto *edit = new QLineEdit(&w);
    Tkv7LabelEdit label(&w);
    EXPECT_EQ(label.size(), QSize(121, 21));
    EXPECT_NE(label.focusPolicy(), Qt::NoFocus);
    // Caption and edit value are one text seen from two sides: setting either changes the other,
    // and the ampersand is kept as written.
    label.SetEditValue("&Client");
    EXPECT_EQ(label.Caption(), QStringLiteral("&Client"));
    label.SetCaption("Fournisseur");
    EXPECT_EQ(label.EditValue().toString(), QStringLiteral("Fournisseur"));
    label.SetFocusControl(edit);
    // The refusal leaves the previous control in place rather than clearing it.
    label.SetFocusControl(&label);
    EXPECT_EQ(label.FocusControl(), edit);
    // Deleting the target must reset the link, or the label would keep a dangling pointer.
    delete edit;
    EXPECT_EQ(label.FocusControl(), nullptr);
    // The line and automatic sizing exclude each other: switching one on switches the other off,
    // in both directions.
    label.SetLineVisible(true);
    EXPECT_FALSE(label.AutoSize());
    label.SetAutoSize(true);
    EXPECT_FALSE(label.Properties().LineOptions.Visible);
}

} // namespace

// Letters typed in an amount are refused with a word: the amount stays as it was, not 0.00.
TEST(AmountEditor, LettersAreRefusedWithAMessageAndTheAmountStays) {
    const struct {
        const char *Tape;
        double Attendu;
        // A refused text brings exactly one message and leaves the 250 set before. "12ab" is
        // refused whole, not cut down to 12, whereas an empty text is valid and means 0.
        bool Refuse;
    } cas[] = {{"12ab", 250, true}, {"abc", 250, true}, {"1500.5", 1500.5, false}, {"", 0, false}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Tape);
        QWidget w;
        Tkv7EditMontant e(&w);
        e.SetValue(250);
        // Answers the message in place of the user. It is created anew for each case, so Asked
        // counts only that case's questions.
        TScriptedPrompts prompts({TPromptResult::OK});
        e.setText(QString::fromLatin1(c.Tape));
        emit e.editingFinished();
        EXPECT_DOUBLE_EQ(e.Value(), c.Attendu);
        ASSERT_EQ(prompts.Asked().size(), c.Refuse ? 1 : 0);
        if (c.Refuse) {
            EXPECT_EQ(prompts.Asked()[0].Text,
                      QStringLiteral("Valeur numérique non valide : ") + QString::fromLatin1(c.Tape));
        }
    }
}
