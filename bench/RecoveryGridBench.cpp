// Speed of the grid sections of a recovery copy, taken on the main thread by the autosave: the
// rows of a 5 000-line grid to JSON (GrilleVersJson) and back into a grid (JsonVersGrille),
// against building the same JSON from plain values and reading it back with the JSON layer alone.
// Target: the grid's round trip within 1.5 times the JSON layer's. Each round alternates which
// side runs first; best of the rounds, on the processor time of the thread (wall time printed
// too). The bench fails when the grid read back and the values the JSON layer read back differ
// (row count or any cell).
//
// Arguments: [rounds, default 7]

#include "bench/BenchSupport.h"
#include "framework/documents/DocRecovery.h"
#include "framework/documents/FrBaseDocument.h"
#include "platform/JsonFull.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridMemorySource.h"
#include "platform/grid/GridTableView.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Lignes = 5000;
const char *const Colonnes[] = {"codeart", "designation", "quantite",      "prixuht",
                                "tva",     "gratuit",     "dateperemption"};

struct TLigne {
    QString codeart, designation;
    qlonglong quantite;
    double prixuht, tva;
    bool gratuit;
    QDateTime peremption;
};

std::vector<TLigne> Modele() {
    std::vector<TLigne> v(static_cast<size_t>(Lignes));
    const QDateTime base(QDate(2026, 3, 5), QTime(10, 0));
    for (int i = 0; i < Lignes; ++i)
        v[size_t(i)] = {QStringLiteral("ART%1").arg(i),
                        QStringLiteral("Article numéro %1").arg(i),
                        1 + i % 23,
                        10.5 + i % 400,
                        i % 2 ? 19.0 : 9.0,
                        i % 17 == 0,
                        base.addDays(i % 300)};
    return v;
}

TGridTableView *Grille(QWidget *parent) {
    auto *g = new TGridTableView(parent);
    for (const char *c : Colonnes)
        g->CreateColumn()->SetName(QLatin1String(c));
    return g;
}

// The JSON layer alone: the same array built from the values, then every cell read back.
void JsonSeul(const std::vector<TLigne> &lignes, std::vector<std::vector<QVariant>> &relues) {
    TJsonValue a = TJsonValue::array();
    for (const TLigne &l : lignes)
        a.push_back(TJsonValue{
            {"codeart", Json::ToStd(l.codeart)},
            {"designation", Json::ToStd(l.designation)},
            {"quantite", l.quantite},
            {"prixuht", l.prixuht},
            {"tva", l.tva},
            {"gratuit", l.gratuit},
            {"dateperemption",
             {{"date", Json::ToStd(DocRecovery::DateToIso(DateTime::FromQDateTime(l.peremption)))}}}});
    relues.assign(a.size(), std::vector<QVariant>(7));
    size_t r = 0;
    for (const TJsonValue &o : a) {
        std::vector<QVariant> &v = relues[r++];
        v[0] = Json::FromStd(o["codeart"].get<std::string>());
        v[1] = Json::FromStd(o["designation"].get<std::string>());
        v[2] = qlonglong(o["quantite"].get<int64_t>());
        v[3] = o["prixuht"].get<double>();
        v[4] = o["tva"].get<double>();
        v[5] = o["gratuit"].get<bool>();
        v[6] = DateTime::ToQDateTime(
            DocRecovery::IsoToDate(Json::FromStd(o["dateperemption"]["date"].get<std::string>())));
    }
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 7;
    const std::vector<TLigne> modele = Modele();

    QWidget parent;
    TGridTableView *source = Grille(&parent);
    auto *memoire = new TGridMemorySource(source);
    source->DataController()->SetCustomDataSource(memoire);
    memoire->SetRecordCount(Lignes);
    for (int r = 0; r < Lignes; ++r) {
        const TLigne &l = modele[size_t(r)];
        const QVariant v[] = {l.codeart, l.designation, l.quantite,  l.prixuht,
                              l.tva,     l.gratuit,     l.peremption};
        for (int c = 0; c < 7; ++c)
            memoire->SetValue(r, c, v[c]);
    }
    memoire->DataChanged();
    TGridTableView *cible = Grille(&parent);

    Timing grille, seul;
    std::vector<std::vector<QVariant>> relues;
    EnAlternance(
        rounds,
        [&] {
            Chronometrer(grille,
                         [&] { TFrBaseDoc::JsonVersGrille(cible, TFrBaseDoc::GrilleVersJson(source)); });
            return true;
        },
        [&] {
            relues.clear();
            Chronometrer(seul, [&] { JsonSeul(modele, relues); });
            return true;
        });
    const TGridDataController *dc = cible->DataController();
    bool memes = dc->RecordCount() == Lignes && relues.size() == size_t(Lignes);
    for (int r = 0; memes && r < Lignes; ++r)
        for (int c = 0; memes && c < 7 && size_t(c) < relues[size_t(r)].size(); ++c)
            memes = dc->Value(r, c).toString() == relues[size_t(r)][size_t(c)].toString();
    if (!memes) {
        std::printf("the grid read back differs from the values the JSON layer read back\n");
        return 1;
    }
    const double ratio = grille.cpu / std::max(seul.cpu, 1e-6);
    std::printf("5 000 lines: grid to JSON and back %.3f ms cpu (%.3f wall); JSON layer alone %.3f ms cpu "
                "(%.3f wall); ratio %.2f\n",
                grille.cpu, grille.wall, seul.cpu, seul.wall, ratio);
    if (ratio > 1.5) {
        std::printf("target missed (grid round trip within 1.5 times the JSON layer's)\n");
        return 1;
    }
    return 0;
}
