// The rules of the HR statement files without widgets nor database: the e-filing fields, the
// spreadsheet fields, the proposed names, the bytes written and what the final-settlement dialog
// reads.

#include "payroll/statements/RhEtatsFichiers.h"

#include "platform/FileErrors.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using namespace RhEtats;

namespace {

TDateTime RhfJour(int y, int m, int d) {
    return DateTime::FromQDate(QDate(y, m, d));
}

// Rows held in memory, typed per column.
class TSourceMemoireRh : public ISourceEtatRh {
public:
    // The three members are parallel: Noms[i] and Natures[i] describe cell i of each row in
    // Lignes. Every row needs one cell per name, because Valeur and Nature index without a bounds
    // check.
    QStringList Noms;
    std::vector<TNatureValeurRh> Natures;
    std::vector<std::vector<QVariant>> Lignes;
    int Nombre() const override { return int(Lignes.size()); }
    // The search is exact, case included, and gives -1 for a column the source does not have. That
    // -1 must be tested before it reaches Valeur or Nature, where the cast to size_t would turn it
    // into a huge index.
    int Colonne(const QString &ANom) const override { return int(Noms.indexOf(ANom)); }
    QVariant Valeur(int ARecord, int AColonne) const override {
        return Lignes[size_t(ARecord)][size_t(AColonne)];
    }
    TNatureValeurRh Nature(int AColonne) const override { return Natures[size_t(AColonne)]; }
};

} // namespace

TEST(RhEtatsFichiers, EFilingFieldsFollowTheValueKind) {
    using N = TNatureValeurRh;
    // A null gives an empty field while a real zero gives "0.00" or "0", so the two stay distinct
    // in the file. -0.001 rounds to zero and must lose its sign. In the address, the separator, CR
    // and LF each become one space, hence three spaces before "Alger"; only the outer spaces are
    // trimmed. A text starting with "=" is left as it is here, unlike in ChampTableur.
    const struct {
        QVariant valeur;
        N nature;
        const char *attendu;
    } cas[] = {
        {QVariant(), N::Decimal, ""},
        {QVariant(), N::Texte, ""},
        {QVariant(0.0), N::Decimal, "0.00"},
        {QVariant(1234.5), N::Decimal, "1234.50"},
        {QVariant(1234567.891), N::Decimal, "1234567.89"},
        {QVariant(-0.001), N::Decimal, "0.00"},
        {QVariant(-12.5), N::Decimal, "-12.50"},
        {QVariant(3), N::Entier, "3"},
        {QVariant(0), N::Entier, "0"},
        {QVariant(RhfJour(2025, 3, 15)), N::Date, "15/03/2025"},
        {QVariant(QStringLiteral("  BEN;ALI  ")), N::Texte, "BEN ALI"},
        {QVariant(QStringLiteral("5 rue A;\r\nAlger")), N::Texte, "5 rue A   Alger"},
        {QVariant(QStringLiteral("   ")), N::Texte, ""},
        {QVariant(QStringLiteral("=SOMME(A1)")), N::Texte, "=SOMME(A1)"},
    };
    for (const auto &c : cas)
        EXPECT_EQ(ValeurTeledeclaration(c.valeur, c.nature), QString::fromUtf8(c.attendu))
            << c.valeur.toString().toStdString();
}

TEST(RhEtatsFichiers, SpreadsheetFieldsAreQuotedAndFormulaLikeTextsDefused) {
    using N = TNatureValeurRh;
    // Each field is wrapped in quotes and inner quotes are doubled, so a ";" inside can stay. A
    // text starting with "=", "+", "-" or "@" gets an apostrophe in front. The kind decides, not
    // the characters: "-B" as text is prefixed, while "-3" as an integer keeps its bare minus and
    // remains a number.
    const struct {
        const char *texte;
        N nature;
        const char *attendu;
    } cas[] = {
        {"MEZIANE", N::Texte, "\"MEZIANE\""},
        {"Cité \"Les Pins\"; bt 3", N::Texte, "\"Cité \"\"Les Pins\"\"; bt 3\""},
        {"=HYPERLINK(\"x\")", N::Texte, "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+213 555", N::Texte, "\"'+213 555\""},
        {"-B", N::Texte, "\"'-B\""},
        {"@SOMME", N::Texte, "\"'@SOMME\""},
        {"-1 250.00", N::Decimal, "\"-1 250.00\""},
        {"-3", N::Entier, "\"-3\""},
        {"", N::Texte, "\"\""},
    };
    for (const auto &c : cas)
        EXPECT_EQ(ChampTableur(QString::fromUtf8(c.texte), c.nature), QString::fromUtf8(c.attendu))
            << c.texte;
}

TEST(RhEtatsFichiers, ProposedNamesCarryTheFirstMonthOrTheYear) {
    // The month comes from the start of the range: March to May gives 202503. The annual e-filing
    // names carry the year alone. The DAS row has its end before its start and expects 2024, the
    // year of the end. The unknown type 7 falls back to the DAC names, and the register has no
    // e-filing name.
    const struct {
        int type;
        TDateTime du, au;
        const char *tableur, *teledecl;
    } cas[] = {
        {teDAC, RhfJour(2025, 3, 1), RhfJour(2025, 5, 1), "CNAS_DAC_202503.csv", "DAC_CNAS_202503.csv"},
        {teIRG, RhfJour(2024, 1, 1), RhfJour(2024, 12, 1), "IRG_G50_202401.csv", "301BIS_JIBAYATIC_2024.csv"},
        {teRegistre, RhfJour(2025, 3, 1), RhfJour(2025, 3, 1), "Registre_Personnel_202503.csv", ""},
        {teDAS, RhfJour(2025, 1, 1), RhfJour(2024, 6, 1), "CNAS_DAS_2024.csv", "DAS_CNAS_2024.csv"},
        {7, RhfJour(2025, 3, 1), RhfJour(2025, 5, 1), "CNAS_DAC_202503.csv", "DAC_CNAS_202503.csv"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(NomFichierTableur(c.type, c.du, c.au), QLatin1String(c.tableur));
        EXPECT_EQ(NomFichierTeledeclaration(c.type, c.du, c.au), QLatin1String(c.teledecl));
    }
    EXPECT_TRUE(EnteteTeledeclaration(teRegistre).isEmpty());
    EXPECT_TRUE(ColonnesTeledeclaration(teRegistre).isEmpty());
    // A header with one title more or less than the column list would shift the fields under the
    // wrong titles. The register is checked apart because splitting an empty text still gives one
    // empty part, which would not match its zero columns.
    for (int t : {teDAC, teIRG, teDAS})
        EXPECT_EQ(EnteteTeledeclaration(t).split(QLatin1Char(';')).size(), ColonnesTeledeclaration(t).size())
            << t;
}

TEST(RhEtatsFichiers, TheEFilingLinesPutThePeriodAndEveryFieldInItsPlace) {
    TSourceMemoireRh s;
    // the grid's columns in an order of their own, one of them the file does not read
    s.Noms = {QStringLiteral("TOTAL_COTISATION"),   QStringLiteral("NOM"),
              QStringLiteral("EMPLOYEUR_ADHERENT"), QStringLiteral("DATESORTIE"),
              QStringLiteral("JOURS_TRAVAILLES"),   QStringLiteral("BRUT"),
              QStringLiteral("MATRICULE")};
    using N = TNatureValeurRh;
    // Same order as Noms: the kind of a column is found by its position.
    s.Natures = {N::Decimal, N::Texte, N::Texte, N::Date, N::Entier, N::Decimal, N::Texte};
    s.Lignes = {
        {16800.0, QStringLiteral("BOUZID"), QStringLiteral("16-1"), QVariant(), 17, 55250.0,
         QStringLiteral("S2")},
        {0.0, QStringLiteral("KACI;M"), QVariant(), RhfJour(2025, 4, 30), 0, 0.0, QStringLiteral("S5")}};
    // One header line plus one line per row. Columns the source lacks, such as PRENOM, still give
    // an empty field, so each data line keeps the 14 fields of the header.
    const QStringList l = LignesTeledeclaration(teDAC, RhfJour(2025, 3, 1), RhfJour(2025, 5, 1), s);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0], QStringLiteral(
                        "N_ADHERENT;PERIODE;N_SS;NOM;PRENOM;DATE_NAIS;DATE_ENTREE;DATE_SORTIE;JOURS;BRUT;"
                        "BASE_COTISABLE;PART_SALARIALE;PART_PATRONALE;TOTAL_CNAS"));
    EXPECT_EQ(l[1], QStringLiteral("16-1;202503;;BOUZID;;;;;17;55250.00;;;;16800.00"));
    EXPECT_EQ(l[2], QStringLiteral(";202503;;KACI M;;;;30/04/2025;0;0.00;;;;0.00"));
    // The same rows serve the annual files, where the period is the year alone.
    const QStringList das = LignesTeledeclaration(teDAS, RhfJour(2024, 1, 1), RhfJour(2024, 12, 1), s);
    EXPECT_TRUE(das[1].startsWith(QStringLiteral("16-1;2024;;BOUZID;"))) << das[1].toStdString();
    // The first field is empty because this source has no column for the employer's tax number;
    // MATRICULE, which the DAC did not read, now fills the third.
    const QStringList irg = LignesTeledeclaration(teIRG, RhfJour(2024, 1, 1), RhfJour(2024, 12, 1), s);
    EXPECT_TRUE(irg[1].startsWith(QStringLiteral(";2024;S2;BOUZID;"))) << irg[1].toStdString();
}

TEST(RhEtatsFichiers, AFileIsWrittenWholeWithItsMarkAndALineEndAfterTheLast) {
    QTemporaryDir dir;
    const QString nom = dir.filePath(QStringLiteral("DAC_CNAS_202503.csv"));
    {
        // The inner scope closes this first file before it is written again. Its text is longer
        // than the new content, so a write without truncation would leave a tail behind.
        QFile f(nom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an older, longer file that must be replaced entirely\r\n");
    }
    EcrireFichierRh(nom, {QStringLiteral("A;B"), QString::fromUtf8("Zoé;1.00")});
    QFile f(nom);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The literal is cut after the byte order mark because "A" is a hexadecimal digit: joined to
    // \xBF it would be read as part of the escape.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF"
                                      "A;B\r\nZo\xC3\xA9;1.00\r\n"));
    // Without lines there is no line end either, just the mark.
    EXPECT_EQ(ContenuFichierRh({}), QByteArray("\xEF\xBB\xBF"));

    // The parent folders do not exist, so the file cannot be created: the call must throw instead
    // of returning quietly.
    const QString interdit = dir.filePath(QStringLiteral("absent/sous/dossier.csv"));
    EXPECT_THROW(EcrireFichierRh(interdit, {QStringLiteral("A")}), EFCreateError);
    EXPECT_FALSE(QFile::exists(interdit));
}

TEST(RhEtatsFichiers, TheSettlementDialogReadsItsMonthBasisAndIndemnity) {
    const struct {
        const char *texte;
        TDateTime attendu; // 0: refused
    } mois[] = {{"3/2025", RhfJour(2025, 3, 1)},
                {" 03/2025 ", RhfJour(2025, 3, 1)},
                {"15/03/2025", RhfJour(2025, 3, 1)},
                {"13/2025", 0},
                {"mars", 0},
                {"", 0}};
    for (const auto &c : mois) {
        // value_or(0) folds a refusal into 0, which is unambiguous here since no accepted month
        // has that value. A full date is brought back to the first of its month: 15/03/2025 gives
        // 01/03/2025.
        const std::optional<TDateTime> m = MoisStc(QLatin1String(c.texte));
        EXPECT_EQ(m.value_or(0), c.attendu) << c.texte;
    }
    // Case and outer spaces are ignored. An unknown or empty text is not refused but read as MAX.
    for (const auto &[texte, mode] :
         {std::pair{"douzieme", "DOUZIEME"}, std::pair{" Trentieme ", "TRENTIEME"}, std::pair{"MAX", "MAX"},
          std::pair{"moyenne", "MAX"}, std::pair{"", "MAX"}})
        EXPECT_EQ(ModeBaseStc(QLatin1String(texte)), QLatin1String(mode)) << texte;
    // Comma and point both serve as decimal mark, and a blank field means zero. A refusal is
    // nullopt, which does not compare equal to 0.0, so "abc" cannot pass for an empty field. A
    // space inside the number is refused as well.
    const struct {
        const char *texte;
        std::optional<double> attendu;
    } indemnites[] = {{"15000,50", 15000.5},
                      {"15000.50", 15000.5},
                      {"", 0.0},
                      {"  ", 0.0},
                      {"0", 0.0},
                      {"-5", std::nullopt},
                      {"abc", std::nullopt},
                      {"1 500", std::nullopt}};
    for (const auto &c : indemnites)
        EXPECT_EQ(IndemniteStc(QLatin1String(c.texte)), c.attendu) << c.texte;
}
