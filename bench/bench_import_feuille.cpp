// A spreadsheet import as a user runs one in the import window: 100,000 rows of three text cells
// in the sheet, mapped to one insert request, with a results column, run by the sheet (progress
// window, verdicts), against the import engine on the same rows without the sheet (target: time
// ratio <= 1.5). Best of 3 rounds, the sides taken in turn. Fails when a target is missed, when
// the two sides wrote different rows or when a verdict is not "Ok".
// Needs the private cluster's variables (scripts/pg-local env DIR). With --demo DATABASE it shows the
// import window on 200 of those rows, mapped, with the header row and the first column frozen.

#include "bench/BenchListes.h"
#include "bench/BenchSupport.h"
#include "data/KvPgSql.h"
#include "exchange/Kv7ImportationCsvGrid.h"
#include "exchange/Kv7ImporterCsv.h"
#include "exchange/Kv7SpreadSheet.h"
#include "platform/workbook/Workbook.h"

#include <QtWidgets/QScrollBar>
#include <cstdio>

namespace {

constexpr int kLignesFeuille = 100000;
constexpr int kToursFeuille = 3;

std::vector<std::vector<QVariant>> LignesFeuilleBanc() {
    std::vector<std::vector<QVariant>> rows;
    rows.reserve(kLignesFeuille);
    for (int i = 0; i < kLignesFeuille; ++i)
        rows.push_back({QString::number(i), QStringLiteral("Article numéro %1").arg(i),
                        QString::number(double(i % 1000) / 4, 'f', 2)});
    return rows;
}

QString EmpreinteFeuilleBanc(TKvPgDataBase &db) {
    auto q = TKvPgSql::CreateRead(
        &db, QStringLiteral("SELECT count(*) || ' ' || sum(cle) || ' ' || sum(quantite) || "
                            "' ' || md5(string_agg(libelle, ',' ORDER BY cle)) FROM imp_feuille"));
    q->Execute();
    return q->AsString(0, 0);
}

int DemoFeuilleBanc(const QString &ABase, const QString &) {
    const TDossierBanc dossier(ABase, true);
    Tkv7ImporterCsv imp;
    imp.SetDatabase(&dossier.Db());
    for (const char *champ : {"codearticle", "designation", "prixachat"})
        imp.Add(QStringLiteral("article"), QLatin1String(champ), UpdKinds({Upd_Insert}))->Title =
            QLatin1String(champ);
    TFokv7ImportationCsvGrid fenetre(nullptr, &imp, false);
    Tkv7SpreadSheetTableView *v = fenetre.Classeur()->ActiveSheet();
    const auto rows = LignesFeuilleBanc();
    for (int r = 0; r < 200; ++r)
        for (int c = 0; c < 3; ++c)
            v->Sheet().SetCell(r, c, rows[size_t(r)][size_t(c)]);
    v->Rafraichir();
    for (int c = 0; c < 3; ++c) {
        v->SetFocusedCell(0, c);
        v->MapperChamp(c);
    }
    fenetre.show();
    v->SetFocusedCell(1, 1);
    v->FigerVolets(1, 1);
    v->verticalScrollBar()->setValue(40);
    v->horizontalScrollBar()->setValue(1);
    return BoucleDemo();
}

} // namespace

int main(int argc, char **argv) {
    return ExecuterBanc(
        argc, argv, DemoFeuilleBanc, QStringLiteral("bench_import_feuille"), true, [](TKvPgDataBase &db) {
            db.ExecuteDirect(QStringLiteral("CREATE TABLE imp_feuille (code serial PRIMARY KEY, cle integer, "
                                            "libelle text, quantite double precision)"));
            const auto rows = LignesFeuilleBanc();
            Timing feuille, moteur;
            QString empreinteFeuille, empreinteMoteur;
            auto vider = [&] { db.ExecuteDirect(QStringLiteral("TRUNCATE imp_feuille")); };

            Tkv7ImporterCsv imp;
            imp.SetDatabase(&db);
            for (const char *champ : {"cle", "libelle", "quantite"})
                imp.Add(QStringLiteral("imp_feuille"), QLatin1String(champ), UpdKinds({Upd_Insert}))->Title =
                    QLatin1String(champ);
            int succes = 0;
            imp.OnImporterJobEnd = [&](QObject *, int n) { succes = n; };

            // The sheet as the window holds it once the file is open and its columns mapped.
            Tkv7SpreadSheet classeur;
            classeur.SetImporterCsv(&imp);
            Tkv7SpreadSheetTableView *v = classeur.ActiveSheet();
            for (int r = 0; r < kLignesFeuille; ++r)
                for (int c = 0; c < 3; ++c)
                    v->Sheet().SetCell(r, c, rows[size_t(r)][size_t(c)]);
            v->Rafraichir();
            for (int c = 0; c < 3; ++c) {
                v->SetFocusedCell(0, c);
                v->MapperChamp(c);
            }
            v->SetFocusedCell(0, 3);
            v->CreerResultats();

            const bool ok = EnAlternance(
                kToursFeuille,
                [&] {
                    vider();
                    Chronometrer(feuille, [&] { v->OutPutData(); });
                    empreinteFeuille = EmpreinteFeuilleBanc(db);
                    for (int r = 1; r <= kLignesFeuille; ++r)
                        if (v->Sheet().Text(r, 3) != QLatin1String("Ok"))
                            return false;
                    return succes == kLignesFeuille;
                },
                [&] {
                    vider();
                    Chronometrer(moteur, [&] {
                        size_t next = 0;
                        imp.ExecuterImport({0, 1, 2}, [&](std::vector<QVariant> &val) {
                            if (next >= rows.size())
                                return false;
                            val = rows[next++];
                            return true;
                        });
                    });
                    empreinteMoteur = EmpreinteFeuilleBanc(db);
                    return true;
                });
            const double ratio = feuille.wall / moteur.wall;
            std::printf(
                "import of %d rows through the sheet, one insert request (best of %d rounds; the machine "
                "may be loaded):\n"
                "  sheet       %8.0f ms wall  %8.0f ms cpu\n"
                "  engine      %8.0f ms wall  %8.0f ms cpu\n"
                "  ratio       %8.2f wall, %.2f cpu (target <= 1.5)\n",
                kLignesFeuille, kToursFeuille, feuille.wall, feuille.cpu, moteur.wall, moteur.cpu, ratio,
                feuille.cpu / moteur.cpu);
            if (!ok || empreinteFeuille != empreinteMoteur) {
                std::printf("FAIL: the two sides wrote different rows (%s / %s) or a verdict is missing\n",
                            qPrintable(empreinteFeuille), qPrintable(empreinteMoteur));
                return 1;
            }
            if (ratio > 1.5) {
                std::printf("FAIL: ratio above 1.5\n");
                return 1;
            }
            std::printf("OK\n");
            return 0;
        });
}
