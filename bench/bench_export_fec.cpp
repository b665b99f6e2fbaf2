// The accounting export file of a busy exercise: 500,000 validated entry lines (125,000 pieces of
// four lines over six journals and 2,000 accounts, a third party on one line of four). Best of 3
// rounds, the two sides alternating: the window's export of the FEC (the answer fetched afresh,
// read, the file built and written) against the bare call of compta_export_fec read whole; target
// ratio <= 1.5. The export's peak of memory above what the process held before it is set against
// the answer's text; target <= 3. Fails when the file's lines or its debit total differ from the
// answer's.
//
// With --demo DATABASE [VIEW] it opens the statements window on that view ("bilan_actif",
// "export_fec" ...) of a dossier holding the demo rows, for a look (VELMOR_DEMO_MS, 60 s by
// default). Needs the private cluster's variables (scripts/pg-local env DIR).

#include "accounting/ComptaEtatsFinanciers.h"
#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvPgSql.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <cstdio>

namespace {

// Replaces %1 in the second filling batch, for the pieces and for their lines alike, so both
// inserts run over the same range of g. Raising it past 9999999 would make lpad cut the numero to
// seven digits and repeat it.
constexpr int kPiecesFec = 125000;
// Must stay equal to the id written in the filling and in AppelFec: the window reads its exercise
// from here, the bare call from its own text.
const char *const ExerciceFec = "{00000000-0000-7000-8000-000000002026}";

// The ids are computed from the row number, so the second batch links to the first without a
// lookup. A journal id is eleven zeros and one digit, which holds for the six journals only
// because t has a single digit. The order matters: exercise, journals and accounts come first,
// then the pieces, then their lines.
QStringList RemplissageFec() {
    return {
        QStringLiteral(
            "insert into periodeclotures (id, nom, datedeb, datefin, actif, cloture) values "
            "('00000000-0000-7000-8000-000000002026', 'Exercice 2026', '2026-01-01', '2026-12-31', true, "
            "false);"
            "insert into comptajournaux (id, codejournal, libelle, typex, categorie) "
            "select ('00000000-0000-7000-8001-00000000000' || t)::uuid, 'J' || t, 'Journal ' || t, t, "
            "'JOURNAL ' || t from generate_series(1, 6) t;"
            "insert into comptacomptes (cpnumero, libcompte) select c, 'Compte ' || c from (select distinct "
            "(array['411','401','512','531','600','700','4456','4457','61','62','63'])[1 + g % 11] || "
            "lpad((g % 182)::text, 3, '0') c from generate_series(1, 2002) g) s;"
            "update entreprise set nif = '000216001234567';"),
        QStringLiteral(
            "insert into comptapieces (id, periode_id, journal_id, numero, date_comptable, libelle, statut, "
            "validee_le) "
            "select ('00000000-0000-7000-8002-' || lpad(g::text, 12, '0'))::uuid, "
            "'00000000-0000-7000-8000-000000002026', ('00000000-0000-7000-8001-00000000000' || (1 + g % "
            "6))::uuid, "
            "'P' || lpad(g::text, 7, '0'), date '2026-01-01' + (g * 364 / %1), 'Pièce ' || g, 'validee', "
            "now() "
            "from generate_series(1, %1) g;"
            "insert into comptaecritures (piece_id, ordre, compte, auxiliaire, libelle, debit, credit) "
            "select ('00000000-0000-7000-8002-' || lpad(g::text, 12, '0'))::uuid, o, "
            "(array['411','401','512','531','600','700','4456','4457','61','62','63'])[1 + (g + o) % 11] || "
            "lpad(((g * 7 + o) % 182)::text, 3, '0'), case when o = 1 then 'C' || (g % 5000) else '' end, "
            "'Ligne ' || o || ' de la pièce ' || g, case when o <= 2 then 100 + g % 900 else 0 end, "
            "case when o > 2 then 100 + g % 900 else 0 end "
            "from generate_series(1, %1) g, generate_series(1, 4) o;"
            "analyze comptapieces; analyze comptaecritures; analyze comptacomptes;")
            .arg(kPiecesFec)};
}

int DemoFec(const QString &ABase, const QString &AVue) {
    return MontrerDemo(ABase, true, [&]() -> TFoBase * {
        TBasekvSqlGridInfoParams p;
        // The exercise of the demo rows, distinct from the one RemplissageFec creates.
        p.SetCodePeriode(TextToGuid(QStringLiteral("{0190a1b2-0060-7000-8000-000000000001}")));
        p.SetNoeud(AVue.isEmpty() ? QStringLiteral("bilan_actif") : AVue);
        return TFoBase::Create<TFoComptaEtatsFinanciers>(nullptr, &p, false,
                                                         InfoParamsClassOf<TBasekvSqlGridInfoParams>());
    });
}

// The process's resident memory now and at its peak since the last reset, in bytes.
qint64 MemoireFec(const char *AChamp) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The label is passed with its colon, as in "VmRSS:". The figure after it is in kB: a line
    // "VmRSS: 2048 kB" gives 2048 * 1024 = 2097152 bytes.
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith(AChamp))
            return l.mid(qstrlen(AChamp)).trimmed().split(' ').value(0).toLongLong() * 1024;
    // Zero also stands for a label that was not found, as it does above for a file that does not
    // open.
    return 0;
}

// Writing 5 to clear_refs makes Linux bring VmHWM back down to the current resident size. The
// buffered write reaches the kernel when the QFile is destroyed, hence before this returns.
void RemettrePicFec() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Has to end with exactly "::text": main chops those six characters off to get the JSON itself
// back and read its fields.
const QString AppelFec = QStringLiteral(
    "SELECT public.compta_export_fec('00000000-0000-7000-8000-000000002026', NULL, NULL)::text");

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, DemoFec, QStringLiteral("bench_export_fec"), true,
        [](TKvPgDataBase &db) {
            // Deleted with the exported file when the lambda returns, so the file must be read
            // back before then.
            QTemporaryDir dossier;
            const QString chemin = dossier.filePath(QStringLiteral("export.txt"));
            TBasekvSqlGridInfoParams p;
            p.SetCodePeriode(TextToGuid(QString::fromLatin1(ExerciceFec)));
            p.SetNoeud(QStringLiteral("tcr"));
            // Built once, ahead of the rounds, so the cost of opening the window stays out of the
            // export's time.
            std::unique_ptr<TFoBase> w(TFoBase::Create<TFoComptaEtatsFinanciers>(
                nullptr, &p, false, InfoParamsClassOf<TBasekvSqlGridInfoParams>()));
            auto *f = static_cast<TFrComptaEtatsFinanciers *>(w->GetFrame());
            Timing nu, export_;
            qint64 texte = 0, pic = 0;
            QString attendu;
            for (int round = 0; round < 3; ++round) {
                const auto bare = [&] { MesurerAppelNu(db, AppelFec, nu); };
                const auto fenetre = [&] {
                    // Without this, a round that wrote nothing would leave the previous round's
                    // file to be checked in its place.
                    QFile::remove(chemin);
                    // Two OK results and the path are queued before the export starts;
                    // ExporterEcritures receives no path as an argument.
                    TScriptedPrompts prompts({TPromptResult::OK, TPromptResult::OK});
                    prompts.AddText(chemin);
                    // The level is read before the reset and the peak after the export, so their
                    // difference is what the export added.
                    const qint64 avant = MemoireFec("VmRSS:");
                    RemettrePicFec();
                    Chronometrer(export_, [&] { f->ExporterEcritures(false); });
                    const qint64 apres = MemoireFec("VmHWM:");
                    // Keeps the smallest rise. Round 0 sets it outright, since pic starts at 0 and
                    // std::min would never leave that value.
                    pic = round == 0 ? apres - avant : std::min(pic, apres - avant);
                };
                // Rounds 0 and 2 start with the bare call, round 1 with the window, so neither
                // side always runs on what the other has just warmed.
                if (round % 2 == 0) {
                    bare();
                    fenetre();
                } else {
                    fenetre();
                    bare();
                }
            }
            {
                TKvPgSql q(&db);
                q.SQL().SetText(AppelFec);
                q.Execute();
                texte = q.AsTexteBrut(0).size();
                TKvPgSql t(&db);
                // The call without its cast becomes a subquery whose single column is named a.
                // concat_ws skips a null, so a missing figure shortens the text and the comparison
                // below fails.
                t.SQL().SetText(
                    QStringLiteral(
                        "SELECT concat_ws('/', a->>'nombre_ecritures', a->>'total_debit') FROM (") +
                    AppelFec.chopped(6) + QStringLiteral(") r(a)"));
                t.Execute();
                attendu = t.AsString(0);
            }
            // What the file holds: its entry lines and the total of its Debit column.
            QFile fichier(chemin);
            fichier.open(QIODevice::ReadOnly);
            const QList<QByteArray> lignes = fichier.readAll().split('\n');
            // Summed in whole cents, so that rounding errors do not build up over the lines.
            qint64 centimes = 0;
            int entrees = 0;
            // Starts at 1 to pass over the heading line; the empty piece after a final line break
            // is skipped below.
            for (int i = 1; i < lignes.size(); ++i) {
                if (lignes[i].isEmpty())
                    continue;
                ++entrees;
                const QByteArray debit = lignes[i].split('\t').value(11);
                centimes += qRound64(debit.toDouble() * 100);
            }
            // Cents are padded to two digits, 1205 giving 12.05. The full filling comes to
            // 500000/137296600.00.
            const QString montre = QStringLiteral("%1/%2.%3")
                                       .arg(entrees)
                                       .arg(centimes / 100)
                                       .arg(centimes % 100, 2, 10, QLatin1Char('0'));
            std::printf("export of an exercise of %d validated entries (machine shared, times noisy):\n",
                        entrees);
            std::printf("  bare compta_export_fec read whole  %9.1f ms (%.1f cpu)\n", nu.wall, nu.cpu);
            std::printf("  window's FEC export to the file    %9.1f ms (%.1f cpu)\n", export_.wall,
                        export_.cpu);
            const double ratio = export_.wall / nu.wall;
            std::printf("    ratio to the bare call           %9.3f   (target <= 1.5: %s)\n", ratio,
                        ratio <= 1.5 ? "met" : "MISSED");
            // The floor of 1 avoids dividing by zero when the answer is empty.
            const double memoire = double(pic) / double(std::max<qint64>(texte, 1));
            std::printf("  answer's text %.1f MB, export's peak above the process %.1f MB\n",
                        double(texte) / 1e6, double(pic) / 1e6);
            std::printf("    ratio to the answer's text       %9.3f   (target <= 3: %s)\n", memoire,
                        memoire <= 3 ? "met" : "MISSED");
            bool atteint = ratio <= 1.5 && memoire <= 3;
            // Compared as text, so total_debit must carry two decimals too. A difference fails the
            // bench even when both targets are met.
            if (montre != attendu) {
                std::printf("  the file holds %s, the answer %s: FAILED\n", qPrintable(montre),
                            qPrintable(attendu));
                atteint = false;
            }
            return atteint ? 0 : 1;
        },
        RemplissageFec());
}
