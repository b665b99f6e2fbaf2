// Speed of the pay slip printout: 1 000 computed slips of 15 lines each, read by paie_bulletin,
// laid out by the report layer and written to PDF (what the preview prints or exports), against a
// bare QPdfWriter loop that runs the same statement and draws the same texts at the same places,
// in the same run. Target: the report within 2 times the bare loop. Each round alternates which
// side runs first; times are the best of the rounds, on the processor time of this thread (wall
// time printed too; the server's work is the same on both sides). The bench fails when the two
// PDF files do not hold as many words and the same texts (pdftotext, poppler-utils).
//
// Arguments: [rounds, default 3] [slips, default 1000]. The cluster: scripts/pg-local env DIR.

#include "bench/BenchSupport.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "payroll/printouts/BulletinPaie.h"
#include "platform/DateTime.h"
#include "platform/FormatFloat.h"
#include "platform/report/ReportOutputs.h"
#include "tests/support/PgTest.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <algorithm>
#include <cstdio>

namespace {

// Statements separated by ";" run one by one (a prepared statement holds one).
void BulBenchExec(const QString &ASql) {
    // The cut is blind to quoting, so a ";" inside a text literal would split its statement in
    // two; the scripts passed here hold none. A piece made only of blanks is skipped rather than
    // sent to the server.
    for (const QString &s : ASql.split(QStringLiteral(";"), Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            TKvPgSql::CreateWrite(s, true)->Execute();
}

// One employer, AFiches employees with one contract each, 15 pay items and one computed slip of
// 15 lines per employee for January 2025, half of them locked.
QList<TGUID> BulBenchRemplir(int AFiches) {
    // This script runs first because the next one names the employer and the staff category by the
    // fixed ids given here.
    BulBenchExec(QStringLiteral(
        "INSERT INTO employeur (id, raisonsociale, adresse, noadherent, matfiscal, regcom, artimpos, "
        "conge_debut_mois, conge_debut_jour) VALUES ('0190c31b-0000-7000-8000-000000000001', 'SARL ATLAS', "
        "'12 rue Didouche Mourad, Alger', '1600123', '000116001234567', '16/00-1234567B09', '16010123456', "
        "1, 1);"
        "INSERT INTO catpersonel (id, categorie, nbhrtrav, jrscongemois) VALUES "
        "('0190c31b-0000-7000-8001-000000000001', 'EXECUTION', 8, 2.5);"
        "INSERT INTO catclient (categorie, typex, fmtcode) VALUES ('Personnel', 7, 'SAL####');"));
    BulBenchExec(
        QStringLiteral(
            "INSERT INTO employe (codemploy_id, matricule, nom, prenom, noss, rib, etatcivil, nbrenfant) "
            "SELECT '0190c31b-0000-7000-8000-000000000001', 'M' || lpad(i::text, 5, '0'), 'SALARIE' || i, "
            "'Prenom' || i, '85' || lpad(i::text, 10, '0'), '007999990001' || lpad(i::text, 8, '0'), "
            "'M', i % 4 FROM generate_series(1, %1) i;"
            "INSERT INTO mvtemploye (employe_id, codecat_id, dateentree, qualite, typecontrat, salaire) "
            "SELECT id, '0190c31b-0000-7000-8001-000000000001', DATE '2020-01-01' + (random() * 1500)::int, "
            "'Agent de production', 'CDI', 40000 FROM employe;"
            "WITH a AS (INSERT INTO article (codearticle, designation, typex) "
            "SELECT 'R' || lpad(n::text, 2, '0'), 'Rubrique de paie ' || n, 13 FROM generate_series(1, 15) n "
            "RETURNING id, codearticle) "
            "INSERT INTO article_paie (article_id, code, nature, type_declar, ordre) "
            "SELECT id, codearticle, CASE WHEN codearticle > 'R10' THEN 2 ELSE 1 END, "
            "CASE codearticle WHEN 'R11' THEN 'CNAS' WHEN 'R12' THEN 'IRG' ELSE '' END, "
            "substr(codearticle, 2)::int FROM a;"
            "INSERT INTO facture (typex, codecat_id, numfact, datefact, codecli_id, verrou) "
            "SELECT 20, paie_categorie_fiche(), 'BP-202501-' || e.matricule, "
            "DATE '2025-01-31', e.codecli_id, substr(e.matricule, 2)::int % 2 = 0 FROM employe e;"
            "INSERT INTO facture_paie (facture_id, periode, employe_id, employeur_id, brut, cotisable, "
            "imposable, retenues, net, patronal, jours_travailles, heures, datecalcul) "
            "SELECT f.id, DATE '2025-01-01', e.id, e.codemploy_id, 52000, 50000, 45500, 9100, 42900, 13000, "
            "22, 176, now() FROM facture f JOIN employe e ON e.codecli_id = f.codecli_id WHERE f.typex = 20;"
            "WITH l AS (INSERT INTO listfacture (typex, codefact_id, codeart_id, libelle, nordre) "
            "SELECT 20, fp.facture_id, ap.article_id, a.designation, ap.ordre FROM facture_paie fp "
            "CROSS JOIN article_paie ap JOIN article a ON a.id = ap.article_id RETURNING id, nordre) "
            "INSERT INTO listfacture_paie (listfacture_id, nature, nombre, base, taux, gain, retenue, "
            "patronal) SELECT id, CASE WHEN nordre > 10 THEN 2 ELSE 1 END, "
            "CASE WHEN nordre = 1 THEN 22 ELSE 0 END, 40000 + nordre * 100, CASE WHEN nordre > 10 THEN 9 "
            "ELSE 0 END, CASE WHEN nordre <= 10 AND nordre <> 5 THEN 1000 + nordre * 10.5 ELSE 0 END, "
            "CASE WHEN nordre > 10 THEN 500 + nordre ELSE 0 END, CASE WHEN nordre = 11 THEN 13000 ELSE 0 "
            "END FROM l")
            .arg(AFiches));
    // Employee numbers are padded to five digits, so sorting them as text also sorts them as
    // numbers, up to 99,999 slips. Both sides receive the ids in this one order.
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT fp.facture_id FROM facture_paie fp JOIN employe e ON e.id = fp.employe_id "
                       "ORDER BY e.matricule"),
        true);
    q->Execute();
    QList<TGUID> ids;
    for (int r = 0; r < q->RecordCount(); ++r)
        ids << q->AsUuid(0, r);
    return ids;
}

// The slips drawn straight with QPdfWriter: the same statement, the same texts in the same
// boxes, a page per slip.
void BulBenchBoucle(const QList<TGUID> &AIds, const QString &AFichier) {
    // One call reads the slips of the whole run, as an array of ids; what follows only walks
    // through the result, with no further query per slip.
    auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT * FROM paie_bulletin(CAST(:ids AS uuid[]))"), true);
    q->Prepare();
    TKvPgParam *p = q->ParamByName(QStringLiteral("ids"));
    // The array travels as a single text value under the type the parameter already has; the CAST
    // in the statement turns it into uuid[].
    p->SetAsText(GuidsEnTableauPg(AIds), p->OidType());
    q->Execute();

    QPdfWriter w(AFichier);
    const int dpi = 300;
    w.setResolution(dpi);
    w.setPageSize(QPageSize(QSizeF(210, 297), QPageSize::Millimeter));
    // With no margins, coordinates count from the corner of the sheet; the 10 mm border is added
    // by hand in texte and through y0.
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Dots per millimetre: 300 / 25.4 = 11.81.
    const double k = dpi / 25.4;
    // Declared after the writer, the painter is destroyed before it, which ends the drawing and
    // completes the file when the function returns, hence inside the measured time.
    QPainter pt(&w);
    const QLocale fr(QLocale::French, QLocale::France);
    // The readers below capture this variable by reference and the main loop uses it as its
    // counter, so txt, num and date read the current row without being given it. It must stay
    // declared ahead of them.
    int ligne = 0;
    auto col = [&](const char *ANom) { return q->IndexName(QString::fromLatin1(ANom)); };
    auto txt = [&](const char *ANom) {
        const int c = col(ANom);
        // Mind the argument order: IsNull takes the row then the column, while the As... readers
        // take the column then the row.
        return q->IsNull(ligne, c) ? QString() : q->AsString(c, ligne);
    };
    auto num = [&](const char *ANom) {
        const int c = col(ANom);
        // A null amount counts as zero, so it leaves a blank cell in the table of lines but prints
        // as a zero amount in the totals.
        return q->IsNull(ligne, c) ? 0.0 : q->AsFloat64(c, ligne);
    };
    auto date = [&](const char *ANom) {
        const int c = col(ANom);
        return q->IsNull(ligne, c)
                   ? QString()
                   : DateTime::ToQDate(q->AsDate(c, ligne)).toString(QStringLiteral("dd/MM/yyyy"));
    };
    auto montant = [](double v) { return FormatFloat(QStringLiteral("#,0.00"), v); };
    double y0 = 10;
    // Boxes are given in centimetres relative to y0, which is itself in millimetres. With y0 = 10,
    // l = 9.9 and t = 1.5 give a corner at 109 mm and 25 mm, that is about 1287 and 295 dots.
    auto texte = [&](double l, double t, double wd, double h, double taille, bool gras, int align,
                     const QString &s) {
        QFont f(QStringLiteral("Arial"));
        // Points become dots, rounded to the nearest: 8 pt is 8 * 300 / 72 = 33.3, so 33; 10 pt is
        // 41.7, so 42.
        f.setPixelSize(int(taille * dpi / 72.0 + 0.5));
        f.setBold(gras);
        pt.setFont(f);
        pt.drawText(QRectF((10 + l * 10) * k, (y0 + t * 10) * k, wd * 10 * k, h * 10 * k),
                    align | Qt::AlignVCenter, s);
    };
    const int L = Qt::AlignLeft, R = Qt::AlignRight, C = Qt::AlignHCenter;
    QString fiche;
    for (ligne = 0; ligne < q->RecordCount(); ++ligne) {
        // A change of id opens a new slip, so the rows of one slip must follow each other;
        // scattered rows would print the same slip in pieces over several pages.
        if (txt("facture_id") != fiche) {
            // The painter already opened the first page; asking for one before the first slip
            // would leave a blank sheet at the front and upset the page-by-page match with the
            // report.
            if (!fiche.isEmpty())
                w.newPage();
            fiche = txt("facture_id");
            y0 = 10;
            const QDate periode = DateTime::ToQDate(q->AsDate(col("periode"), ligne));
            texte(0, 0, 6.2, 0.8, 14, true, L, QStringLiteral("BULLETIN DE PAIE"));
            // The draft banner appears on unlocked slips only; with the rows made above, those are
            // the odd employee numbers.
            if (!q->AsBoolean(col("verrou"), ligne))
                texte(6.2, 0.05, 6.3, 0.7, 10, true, C, QString::fromUtf8("BROUILLON — NON VALIDÉ"));
            texte(12.5, 0, 6.5, 0.8, 11, true, R,
                  QString::fromUtf8("Période : ") + fr.monthName(periode.month()) + QLatin1Char(' ') +
                      QString::number(periode.year()));
            texte(9.5, 0.8, 9.5, 0.5, 8, false, R, QString::fromUtf8("Fiche n° ") + txt("numfact"));
            texte(0.2, 1.5, 9, 0.6, 10, true, L, txt("employeur"));
            texte(0.2, 2.1, 9, 1, 8, false, L, txt("employeur_adresse"));
            texte(0.2, 3.2, 9, 0.5, 8, false, L,
                  QString::fromUtf8("N° employeur CNAS : ") + txt("employeur_adherent"));
            texte(0.2, 3.7, 9, 0.5, 8, false, L,
                  QStringLiteral("NIF : ") + txt("employeur_fiscal") + QStringLiteral("     AI : ") +
                      txt("employeur_artimpos"));
            texte(0.2, 4.2, 9, 0.5, 8, false, L, QStringLiteral("RC : ") + txt("employeur_regcom"));
            texte(9.9, 1.5, 9, 0.6, 10, true, L, txt("nom") + QLatin1Char(' ') + txt("prenom"));
            texte(9.9, 2.1, 9, 0.5, 8, false, L,
                  QStringLiteral("Matricule : ") + txt("matricule") + QString::fromUtf8("     N° SS : ") +
                      txt("noss"));
            texte(9.9, 2.6, 9, 0.5, 8, false, L, QString::fromUtf8("Qualité : ") + txt("qualite"));
            texte(9.9, 3.1, 9, 0.5, 8, false, L,
                  QString::fromUtf8("Catégorie : ") + txt("categorie") + QString::fromUtf8("     Entrée : ") +
                      date("dateentree"));
            texte(9.9, 3.6, 9, 0.5, 8, false, L,
                  QStringLiteral("Situation : ") + txt("etatcivil") + QStringLiteral("     Enfants : ") +
                      txt("enfants"));
            texte(9.9, 4.1, 9, 0.5, 8, false, L,
                  QStringLiteral("Jours trav. : ") + QString::number(num("jours_travailles")) +
                      QStringLiteral("     Heures : ") + QString::number(num("heures")) +
                      QString::fromUtf8("     Congés : ") + QString::number(num("solde_conges")) +
                      QStringLiteral(" j"));
            texte(9.9, 4.6, 9, 0.5, 7, false, L, QStringLiteral("RIB : ") + txt("rib"));
            const char *titres[] = {"Code",   "Rubrique", "Nombre",  "Base",
                                    "Taux %", "Gain",     "Retenue", "Part patronale"};
            // Nine edges for eight columns: each width is the next edge minus its own, and 19.0
            // only closes the last one. Gain, for instance, runs from 12.8 to 15.0, 2.2 cm wide.
            // The same edges are repeated for the lines below and must change together.
            const double gauches[] = {0, 1.8, 7.4, 9.0, 11.4, 12.8, 15.0, 17.0, 19.0};
            for (int i = 0; i < 8; ++i)
                texte(gauches[i], 5.8, gauches[i + 1] - gauches[i], 0.6, 8, true, i < 2 ? L : R,
                      QString::fromUtf8(titres[i]));
            // The titles end at 6.4 cm, so 66 mm leaves a 2 mm gap and puts the first line at 76
            // mm from the top of the sheet.
            y0 += 66;
        }
        const char *champs[] = {"code", "rubrique", "nombre",  "base",
                                "taux", "gain",     "retenue", "part_patronale"};
        const double gauches[] = {0, 1.8, 7.4, 9.0, 11.4, 12.8, 15.0, 17.0, 19.0};
        for (int i = 0; i < 8; ++i) {
            const double v = i < 2 ? 0 : num(champs[i]);
            texte(gauches[i], 0, gauches[i + 1] - gauches[i], 0.5, 8, false, i < 2 ? L : R,
                  i < 2 ? txt(champs[i]) : (v == 0 ? QString() : montant(v)));
        }
        // Fifteen lines of 5 mm bring the totals to 151 mm, and their last row ends at 207.5 mm.
        // Nothing breaks a page inside a slip: past 32 lines the totals would run off the 297 mm
        // sheet.
        y0 += 5;
        // The end of the result is tested first, so the next row is read only when there is one.
        // The totals come from this last row, which relies on the slip's totals being present on
        // its lines.
        if (ligne + 1 == q->RecordCount() || q->AsString(col("facture_id"), ligne + 1) != fiche) {
            const char *totaux[][2] = {{"Salaire brut", "brut"},
                                       {"Base cotisable", "cotisable"},
                                       {"Base imposable", "imposable"},
                                       {"Total des retenues", "retenues"},
                                       {"Charges patronales", "patronal"}};
            for (int i = 0; i < 5; ++i) {
                texte(3.8 * i, 0.2, 3.8, 0.5, 8, false, C, QString::fromUtf8(totaux[i][0]));
                texte(3.8 * i, 0.7, 3.8, 0.6, 8, true, C, montant(num(totaux[i][1])));
            }
            texte(11.4, 1.5, 3.8, 0.7, 11, true, R, QString::fromUtf8("NET À PAYER"));
            texte(15.2, 1.5, 3.8, 0.7, 11, true, R, montant(num("net")));
            texte(0, 1.5, 11, 0.55, 7, false, L, QString::fromUtf8("Modèle de paie : ") + txt("modele"));
            // A mode made only of blanks counts as no payment, and the slip then says it is
            // pending.
            const QString mode = txt("mode_reglement").trimmed();
            texte(0, 2.05, 11, 0.55, 8, true, L,
                  mode.isEmpty() ? QString::fromUtf8("Règlement : en attente")
                                 : QString::fromUtf8("Règlement : ") + mode + QStringLiteral(" le ") +
                                       date("date_reglement"));
            texte(7.6, 2.3, 7.6, 0.5, 8, false, R, QString::fromUtf8("Acomptes versés"));
            texte(15.2, 2.3, 3.8, 0.5, 8, false, R, montant(num("acomptes")));
            texte(7.6, 2.8, 7.6, 0.6, 9, true, R, QString::fromUtf8("Net restant à verser"));
            texte(15.2, 2.8, 3.8, 0.6, 8, true, R, montant(num("solde")));
            // Leave days drop useless decimals, 2.50 showing as 2.5. The same balance is printed
            // in three forms on a slip: plain in the header, with this format here, and with two
            // fixed decimals in the last row of totals.
            auto j = [&](const char *n) { return FormatFloat(QStringLiteral("0.##"), num(n)); };
            texte(0, 3.65, 19, 0.45, 7, true, L,
                  QString::fromUtf8("Congés (j) — Reliquat : %1 | Acquis : %2 | Pris : %3 | Solde : %4")
                      .arg(j("conges_reliquat"), j("conges_acquis"), j("conges_pris"), j("solde_conges")));
            texte(0, 4.15, 19, 0.45, 8, true, L,
                  QString::fromUtf8("Cumuls annuels (depuis janvier) et solde de congés à fin de période"));
            const char *cumuls[][2] = {{"Cumul Brut", "cumul_brut"},
                                       {"Cumul Cotisable", "cumul_cotisable"},
                                       {"Cumul Imposable", "cumul_imposable"},
                                       {"Cumul CNAS", "cumul_cnas"},
                                       {"Cumul IRG", "cumul_irg"},
                                       {"Cumul Net", "cumul_net"},
                                       {"Solde Congés (j)", "solde_conges"}};
            for (int i = 0; i < 7; ++i) {
                // Seven equal columns share the 19 cm: each is 2.71 cm wide and the fourth starts
                // at 8.14 cm.
                texte(19.0 / 7 * i, 4.65, 19.0 / 7, 0.45, 7, true, C, QString::fromUtf8(cumuls[i][0]));
                texte(19.0 / 7 * i, 5.1, 19.0 / 7, 0.55, 7, false, C, montant(num(cumuls[i][1])));
            }
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    // The platform is read when the application object is built, so this has to come before it. A
    // value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Text that is not a number converts to 0 and is raised to 1, so a mistyped argument gives one
    // round, not the default three; the slip count behaves likewise.
    const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 3;
    const int fiches = args.size() > 2 ? std::max(1, args[2].toInt()) : 1000;
    const QString base = VelmorTest::CreateDossierDatabase(QStringLiteral("bench_bulletins"));
    int code = 0;
    {
        auto db = VelmorTest::UserConnection(base); // as the dossier's user
        // The queries above name no connection; they depend on this accessor, which must be set
        // before the filling. It holds a reference to the local db.
        DatabaseAccessor = [&](bool AFact) { return AFact ? db.get() : nullptr; };
        const QList<TGUID> ids = BulBenchRemplir(fiches);
        QTemporaryDir dir;
        const QString bare = dir.filePath(QStringLiteral("bare.pdf"));
        const QString rapport = dir.filePath(QStringLiteral("rapport.pdf"));
        Timing tBare, tRapport;
        size_t pages = 0;
        // Starting values larger than any measure, so the first round replaces them.
        double lecture = 1e300, preparation = 1e300;
        auto coteBare = [&] {
            Chronometrer(tBare, [&] { BulBenchBoucle(ids, bare); });
            return true;
        };
        auto coteRapport = [&] {
            Chronometrer(tRapport, [&] {
                // The constructor is timed as the reading and Preparer as the layout; the PDF
                // export counts only in the overall time. Each minimum is kept on its own, so the
                // two may come from different rounds and need not add up with the best total.
                const double c0 = CpuMs();
                TBulletinPaie b(ids);
                const double c1 = CpuMs();
                const TRptPreparedPages p = b.Preparer();
                const double c2 = CpuMs();
                lecture = std::min(lecture, c1 - c0);
                preparation = std::min(preparation, c2 - c1);
                pages = p.size();
                RptExportPdf(p, rapport);
            });
            return true;
        };
        // Every round writes over the same two files, so the comparison below bears on the last
        // PDF of each side.
        EnAlternance(rounds, coteBare, coteRapport);
        const QStringList motsBare = MotsPdf(bare), motsRapport = MotsPdf(rapport);
        auto textes = [](const QStringList &AMots) {
            QStringList t;
            for (const QString &m : AMots) {
                bool nombre = false;
                // Works on a copy, since remove alters the string in place. Without its commas
                // "1,031.50" reads as a number and is left out, while "janvier" is kept. Numbers
                // therefore weigh only in the count of words: a wrong amount would not show here.
                QString(m).remove(QLatin1Char(',')).toDouble(&nombre);
                if (!nombre)
                    t << m;
            }
            return t;
        };
        // Two empty lists would be equal, so without the first test two unreadable files would
        // pass as identical.
        if (motsBare.isEmpty() || motsBare.size() != motsRapport.size() ||
            textes(motsBare) != textes(motsRapport) || pages != size_t(fiches)) {
            std::fprintf(stderr,
                         "the two PDF files differ: %lld words from the bare loop, %lld from the report, "
                         "%zu pages for %d slips\n",
                         (long long)motsBare.size(), (long long)motsRapport.size(), pages, fiches);
            const QStringList a = textes(motsBare), b = textes(motsRapport);
            // The scan stops at the shorter list; when only the counts differ, the message above
            // may be the sole clue.
            for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
                if (a[i] != b[i]) {
                    std::fprintf(stderr, "first difference (sorted): \"%s\" against \"%s\"\n",
                                 qPrintable(a[i]), qPrintable(b[i]));
                    break;
                }
            code = 1;
        } else {
            // Only processor time enters the ratio, 900 ms against 500 giving 1.80; the floor
            // avoids a division by zero.
            const double ratio = tRapport.cpu / std::max(tBare.cpu, 1e-6);
            std::printf("bare QPdfWriter loop: %d slips of 15 lines, %.0f ms cpu (%.0f wall)\n", fiches,
                        tBare.cpu, tBare.wall);
            std::printf(
                "pay slips printout to PDF: %zu pages, %.0f ms cpu (%.0f wall), of which reading %.0f ms "
                "cpu and preparing the pages (what the preview waits for) %.0f ms cpu; ratio %.2f (target "
                "<= 2)\n",
                pages, tRapport.cpu, tRapport.wall, lecture, preparation, ratio);
            // The test uses the unrounded ratio: 2.004 prints as 2.00 and still misses the target.
            if (ratio > 2) {
                std::printf("target missed (report within 2 times the bare loop)\n");
                code = 1;
            }
        }
        // Cleared before the block ends, because the accessor would otherwise keep a reference to
        // a connection that no longer exists.
        DatabaseAccessor = nullptr;
    }
    // Done outside the block, once the connection is closed: PostgreSQL refuses to drop a database
    // in use. The roles go last, as it also refuses to drop a role that still owns objects or
    // holds rights.
    VelmorTest::DropDatabase(base);
    VelmorTest::DropTestRoles();
    return code;
}
