// Speed of the document computation: every line of a document through calculHorizontal (one
// pass, as calculVertical runs it), then CalCulMontantTotaux, on 1 000 and 10 000 lines in the
// same run. Two documents: a sales invoice (discounts, VAT, unit taxes, margins) and an import
// file (freight spread over the lines, charges shared by quantity and value, customs receipts).
// Targets: the 10 000-line pass within 11 times the 1 000-line one (nothing summed over all lines
// for each line), and under 50 ms. Each time is the best of the rounds, on the processor time of
// the thread (wall time is printed too).
//
// A 1 000-line document fits in the processor's caches and a 10 000-line one (about 6 MB of
// lines) does not, so with warm caches the ratio mostly measures the memory hierarchy. The
// ratio is therefore judged on passes that start with cold caches (a 64 MB buffer is written
// before each one), for both sizes alike; the warm figures are printed beside them.
//
// Arguments: [rounds, default 7]

#include "framework/documents/engine/CalculDocument.h"
#include "framework/documents/engine/DistribCharge.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <time.h>
#include <vector>

namespace {

double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Timing {
    double cpu = 1e300;
    double wall = 1e300;
};

std::vector<TLigneCalcul> Lignes(int count) {
    std::vector<TLigneCalcul> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        TLigneCalcul &l = v[size_t(i)];
        l.codeart_id = TGUID::New();
        l.typeart = i % 17 == 0 ? 5 : 2;
        l.quantite = 1 + i % 23;
        l.prixuht = 10 + i % 400;
        l.puadevise = 1 + i % 90;
        l.remise = i % 5;
        l.tva = i % 2 ? 19 : 9;
        l.taxe = i % 3;
        l.poids = 0.5;
        l.volume = 0.1;
        l.taxeunip = 0.2;
        l.qutcarton = 12;
        l.qutgratuite = i % 11 == 0 ? 10 : 0;
        l.quantgratuite = l.qutgratuite != 0 ? l.quantite / l.qutgratuite : 0;
        l.cump = l.prixuht * 0.7;
        if (i % 29 == 0)
            l.longueur = 2;
    }
    return v;
}

void Preparer(TContexteCalcul &ctx, int32_t kind, TCalCulDistribCharge &charges) {
    ctx.Categorie = TCategorieCalcul(kind);
    ctx.Categorie.Flgtva = true;
    ctx.Categorie.Flgtaxe = true;
    ctx.Categorie.Flgmarge = true;
    ctx.Categorie.AffMarge = true;
    ctx.Categorie.ModifPrix = true;
    ctx.Categorie.ModeRemise = 1;
    ctx.Categorie.CatPayRemRec.Code = TGUID::New();
    ctx.Categorie.CatPayRemRec.TypeRemise = 1;
    ctx.TypeX = kind;
    ctx.TypeListfact = kind;
    ctx.D3COURS = 148.5;
    ctx.TRANSPORT = 1200;
    ctx.IsTypeArtStockable = [](int32_t t) { return t == 2; };
    ctx.IsTypeArtCharge = [](int32_t t) { return t == 5; };
    if (kind == 5) {
        charges.CalCulChargesModule({{QVariant(5000.0), QVariant(950.0), QStringLiteral("O")},
                                     {QVariant(2500.0), QVariant(475.0), QStringLiteral("N")}},
                                    12);
        charges.CalCulChargesModule({{QVariant(90000.0), QVariant(17100.0), QStringLiteral("N")}}, 11);
        charges.CalCulChargesModule({{QVariant(3000.0), QVariant(570.0), QStringLiteral("N")}}, 10);
        ctx.Charges = &charges;
    }
}

// Writes a buffer larger than the caches, so that the next pass reads its lines from memory.
void RefroidirCaches() {
    static std::vector<char> tampon(64u << 20);
    static char n = 0;
    ++n;
    for (size_t i = 0; i < tampon.size(); i += 64)
        tampon[i] = n;
}

// One pass over a fresh copy of the lines, best of the rounds.
Timing Mesurer(int32_t kind, int count, int rounds, bool froid, double &ttc) {
    const std::vector<TLigneCalcul> modele = Lignes(count);
    Timing best;
    for (int r = 0; r < rounds; ++r) {
        std::vector<TLigneCalcul> lignes = modele;
        TContexteCalcul ctx;
        TCalCulDistribCharge charges;
        Preparer(ctx, kind, charges);
        TCalculDocument calc(ctx, lignes);
        TCalCulTotaux totaux;
        TMontantsEntete entete;
        if (froid)
            RefroidirCaches();
        QElapsedTimer t;
        t.start();
        const double c0 = CpuMs();
        calc.calculVertical();
        calc.CalCulMontantTotaux(totaux, entete);
        best.cpu = std::min(best.cpu, CpuMs() - c0);
        best.wall = std::min(best.wall, double(t.nsecsElapsed()) / 1e6);
        ttc = entete.ttc;
    }
    return best;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 7;
    bool ok = true;
    for (const int32_t kind : {1, 5}) {
        for (const bool froid : {false, true}) {
            double ttcPetit = 0, ttcGrand = 0;
            const Timing petit = Mesurer(kind, 1000, rounds, froid, ttcPetit);
            const Timing grand = Mesurer(kind, 10000, rounds, froid, ttcGrand);
            const double ratio = grand.cpu / std::max(petit.cpu, 1e-6);
            std::printf("kind %d, %s caches: 1 000 lines %.3f ms cpu (%.3f wall), %.0f lines/s; 10 000 lines "
                        "%.3f ms cpu (%.3f wall), %.0f lines/s; ratio %.2f; TTC %.2f / %.2f\n",
                        kind, froid ? "cold" : "warm", petit.cpu, petit.wall, 1000 / (petit.cpu / 1e3),
                        grand.cpu, grand.wall, 10000 / (grand.cpu / 1e3), ratio, ttcPetit, ttcGrand);
            if (grand.cpu >= 50 || (froid && ratio > 11)) {
                std::printf("kind %d: target missed (10 000 lines under 50 ms, cold ratio <= 11)\n", kind);
                ok = false;
            }
        }
    }
    return ok ? 0 : 1;
}
