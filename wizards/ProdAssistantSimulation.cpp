/*
 * Computes a costing example and prepares it for display: Simuler turns the inputs and key lines
 * into three lists of rows, Colonnes describes the columns they fall under, and CouleursCellule
 * colours the cells. The link between them is positional: the cells of a row, the column tables
 * and the column enumerators must keep one order, and each row carries its style as an extra last
 * cell. The texts count too, since some colours are chosen from what a cell says. Nothing is kept
 * between calls but constant tables.
 */
#include "wizards/ProdAssistantSimulation.h"

#include "platform/FormatFloat.h"
#include "platform/FormatSettings.h"
#include "wizards/CommercialAssistantRapports.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <algorithm>
#include <cmath>
#include <set>

namespace ProdSimulation {

namespace {

QString PsimU(const char *ATexte) {
    return QString::fromUtf8(ATexte);
}

QString PsimMontant(double AValeur) {
    return FormatFloat(QStringLiteral("#,##0.00"), AValeur);
}

bool PsimAvant(const QString &A, const QString &B) {
    return QString::compare(A, B, Qt::CaseInsensitive) < 0;
}

// Sorted alphabetically without regard to case, each once.
QStringList PsimTries(QStringList AListe) {
    // Sorting puts equal texts side by side, so comparing with the last one kept is enough to drop
    // repeats. Which spelling of a repeat survives is not fixed, as std::sort is not stable.
    std::sort(AListe.begin(), AListe.end(), PsimAvant);
    QStringList out;
    for (const QString &s : AListe)
        if (out.isEmpty() || out.last().compare(s, Qt::CaseInsensitive) != 0)
            out << s;
    return out;
}

// Under half a hundredth the difference would print as zero, hence the word instead. The first
// character matters: CouleursCellule picks the colour by a leading plus or minus, the minus coming
// from TexteDecimales.
QString PsimImpact(double ADifference) {
    if (std::fabs(ADifference) < 0.005)
        return QStringLiteral("Identique");
    if (ADifference > 0)
        return QLatin1Char('+') + TexteDecimales(ADifference, 2) + QStringLiteral(" DA/u");
    return TexteDecimales(ADifference, 2) + QStringLiteral(" DA/u");
}

// Appends the style after the visible cells, so that it lands in the hidden last column. This
// holds only if the caller gives a cell for each visible column, null ones included: 9 for the
// costs, 7 for the cascade, 6 for the entries.
TLigneSimulee PsimLigne(std::vector<QVariant> ACellules, int AStyle) {
    TLigneSimulee l;
    l.Cellules = std::move(ACellules);
    l.Cellules.push_back(AStyle);
    l.Style = AStyle;
    return l;
}

} // namespace

// Starts from a copy so that Ordre and Part pass through. A line already normalised comes out
// unchanged, so lines from LireLigneCle can go through it again in Simuler.
ProdAssistant::TLigneCle Normaliser(const ProdAssistant::TLigneCle &ALigne) {
    ProdAssistant::TLigneCle l = ALigne;
    l.Source = ALigne.Source.trimmed().toUpper();
    l.CleCode = ALigne.CleCode.trimmed().toUpper();
    l.CleLibelle = ALigne.CleLibelle.trimmed();
    l.Cible = ALigne.Cible.trimmed().toUpper();
    return l;
}

ProdAssistant::TLigneCle LireLigneCle(const QVariant &AOrdre, const QVariant &ASource, const QVariant &ACode,
                                      const QVariant &ALibelle, const QVariant &ACible,
                                      const QVariant &APart) {
    ProdAssistant::TLigneCle l;
    bool entier = false;
    // toInt accepts only a whole integer text: "20" reads as 20 and "0" stays 0, while "2.5"
    // leaves entier false and the order becomes 10.
    const int ordre = CommercialAssistant::CelluleTexte(AOrdre).toInt(&entier);
    l.Ordre = entier ? ordre : 10;
    l.Source = ASource.toString();
    l.CleCode = ACode.toString();
    l.CleLibelle = ALibelle.toString();
    l.Cible = ACible.toString();
    l.Part = CommercialAssistant::CelluleDecimal(APart, 0);
    return Normaliser(l);
}

QString TexteDecimales(double AValeur, int ADecimales) {
    // The 'f' format writes a point whatever the locale, and the steps below count on it. "-0.00"
    // has 5 characters, 3 of them zeros (5 - 2), and loses its minus; "-0.05" has 2 zeros and
    // keeps it. The 2 stands for the minus and the point, so at least one decimal is expected.
    QString t = QString::number(AValeur, 'f', ADecimales);
    // No "-0.00" for a value that rounds to zero.
    if (t.startsWith(QLatin1Char('-')) && t.mid(1).count(QLatin1Char('0')) == t.size() - 2)
        t.remove(0, 1);
    const QChar sep = FormatSettings().DecimalSeparator;
    if (!sep.isNull())
        t.replace(QLatin1Char('.'), sep);
    return t;
}

TResultat Simuler(const TEntrees &E, int AModeActif, const std::vector<ProdAssistant::TLigneCle> &ALignes) {
    TResultat r;

    // Part 1: cost price by value and by quantity.
    const double q1 = std::max(0.01, E.Qte1), m1 = std::max(0.0, E.Mat1), d1 = std::max(0.0, E.ChgDir1);
    // Quantities are held at 0.01 or more so that the unit costs can be divided; negative amounts
    // count as 0.
    const double q2 = std::max(0.01, E.Qte2), m2 = std::max(0.0, E.Mat2), d2 = std::max(0.0, E.ChgDir2);
    const double G = std::max(0.0, E.ChgGlob), X = std::max(0.0, E.ChgAux);
    const double b1 = m1 + d1, b2 = m2 + d2, B = b1 + b2, Q = q1 + q2;
    // g shares G by direct value and h by quantity; the second share is the remainder, so each
    // pair adds up to G. With the default inputs g1 = 12000 × 32000 / 43000 = 8930.23 and g2 =
    // 3069.77, while h1 = 12000 × 10 / 40 = 3000 and h2 = 9000. If B is 0 the division is skipped
    // and g2 takes the whole of G.
    const double g1 = B > 0 ? G * (b1 / B) : 0, g2 = G - g1;
    const double h1 = Q > 0 ? G * (q1 / Q) : 0, h2 = G - h1;
    const double c1 = b1 + g1, c2 = b2 + g2, k1 = b1 + h1, k2 = b2 + h2;
    // Same inputs: product 1 costs 4093.02 a unit by value and 3500 by quantity, product 2 468.99
    // and 666.67.
    const double u1 = c1 / q1, u2 = c2 / q2, w1 = k1 / q1, w2 = k2 / q2;
    // The same in both modes, since only the split between the products moves: 43000 + 12000 =
    // 55000. X is not part of it and is added only in the summary text.
    const double S = B + G;
    const bool valeur = AModeActif == 0;

    r.Synthese =
        PsimU("Coût de stock total : %1 DA   |   Indirects déversés (CENTRE) : %2 DA   |   Coût complet "
              "global : %3 DA   |   Choix actif : %4")
            .arg(PsimMontant(S), PsimMontant(X), PsimMontant(S + X),
                 valeur ? PsimU("★ Mode 0 — Sur la valeur") : PsimU("★ Mode 1 — Sur la quantité"));

    const QString libelle0 = valeur ? PsimU("★ Mode 0 — Valeur (ACTIF)") : PsimU("Mode 0 — Sur la valeur");
    const QString libelle1 =
        valeur ? PsimU("Mode 1 — Sur la quantité") : PsimU("★ Mode 1 — Quantité (ACTIF)");
    // Style 1 marks the active mode and 2 the other one, whichever block that is.
    const int style0 = valeur ? 1 : 2, style1 = valeur ? 2 : 1;
    const QString reference = PsimU("Référence");
    // The impact is the inactive mode minus the active one, per unit, so a plus means the product
    // would cost more under the other mode. With mode 0 active, product 1 shows 3500 - 4093.02 =
    // -593.02 and product 2 shows +197.67.
    const QString impact01 = valeur ? reference : PsimImpact(u1 - w1);
    const QString impact02 = valeur ? reference : PsimImpact(u2 - w2);
    const QString impact11 = valeur ? PsimImpact(w1 - u1) : reference;
    const QString impact12 = valeur ? PsimImpact(w2 - u2) : reference;
    const QString produit1 = QStringLiteral("Produit PF1"), produit2 = QStringLiteral("Produit PF2");
    const QString lot = QStringLiteral("Lot complet"), reparti = PsimU("100 % réparti");
    r.Couts.push_back(PsimLigne({libelle0, produit1, q1, m1, d1, g1, c1, u1, impact01}, style0));
    r.Couts.push_back(PsimLigne({libelle0, produit2, q2, m2, d2, g2, c2, u2, impact02}, style0));
    r.Couts.push_back(PsimLigne(
        {QStringLiteral("Total Mode 0 (Valeur)"), lot, Q, m1 + m2, d1 + d2, G, S, S / Q, reparti}, 3));
    r.Couts.push_back(PsimLigne({libelle1, produit1, q1, m1, d1, h1, k1, w1, impact11}, style1));
    r.Couts.push_back(PsimLigne({libelle1, produit2, q2, m2, d2, h2, k2, w2, impact12}, style1));
    r.Couts.push_back(
        PsimLigne({PsimU("Total Mode 1 (Quantité)"), lot, Q, m1 + m2, d1 + d2, G, S, S / Q, reparti}, 3));

    // Part 2: the cascade of the indirect costs over the sections, order after order.
    std::vector<ProdAssistant::TLigneCle> cles;
    // The keys of soldes below are case-sensitive: normalised codes let a section fed as a target
    // be found again as a source.
    for (const ProdAssistant::TLigneCle &l : ALignes)
        cles.push_back(Normaliser(l));
    std::set<int> ordres;
    QStringList sourcesToutes;
    for (const ProdAssistant::TLigneCle &l : cles) {
        // The set gives the orders ascending and once each, wherever the lines stand in the grid.
        ordres.insert(l.Ordre);
        if (!l.Source.isEmpty())
            sourcesToutes << l.Source;
    }
    const QStringList sources = PsimTries(sourcesToutes);
    const QString tiret = PsimU("—");
    if (sources.isEmpty()) {
        r.Cascade.push_back(
            PsimLigne({QStringLiteral("Info"), tiret, QVariant(), tiret, tiret, QVariant(),
                       PsimU("Aucune règle de déversement définie à l'étape 6 (analyse directe).")},
                      4));
    } else {
        // X is shared equally between the sections that give: 16000 over ADMIN and ENERG-M makes
        // 8000 each. A section that only receives has no entry until its first transfer, where
        // operator[] starts it at 0.
        QMap<QString, double> soldes;
        for (const QString &s : sources)
            soldes[s] = X / sources.size();
        int rang = 0;
        // Continuing the example: in order 1 ADMIN gives 25 % to ENERG-M (2000) and 75 % to FROID
        // (6000); in order 2 ENERG-M holds 10000 and gives it all to FROID, which ends with 16000.
        // Running the orders otherwise would change what each section has to pass on.
        for (const int k : ordres) {
            const int style = ++rang % 2 == 1 ? 1 : 2;
            QStringList sourcesOrdre;
            for (const ProdAssistant::TLigneCle &l : cles)
                if (l.Ordre == k && !l.Source.isEmpty())
                    sourcesOrdre << l.Source;
            for (const QString &s : PsimTries(sourcesOrdre)) {
                // Read once before the transfers, so each line takes its part of this amount and
                // not of what earlier lines left. Within one order the sources run alphabetically,
                // and one fed by a source before it passes that on as well.
                const double A = soldes.value(s, 0);
                if (A <= 0.001)
                    continue;
                for (const ProdAssistant::TLigneCle &l : cles) {
                    if (l.Ordre != k || l.Source.compare(s, Qt::CaseInsensitive) != 0)
                        continue;
                    const double t = A * l.Part / 100;
                    soldes[l.Cible] += t;
                    r.Cascade.push_back(
                        PsimLigne({QStringLiteral("Ordre %1").arg(k), s, A,
                                   QStringLiteral("%1 (%2 %)").arg(l.CleCode, TexteDecimales(l.Part, 2)),
                                   l.Cible, t, PsimU("%1 soldée à 0,00 DA").arg(s)},
                                  style));
                }
                // Cleared whatever the parts add up to. An amount received after this point stays
                // on the section, and a rule of a later order starts from that alone.
                soldes[s] = 0;
            }
        }
        QStringList finales;
        // The balance left decides, not the role: a former source fed again after it was cleared
        // is listed too.
        for (auto it = soldes.cbegin(); it != soldes.cend(); ++it)
            if (it.value() > 0.001)
                finales << it.key();
        std::sort(finales.begin(), finales.end(), PsimAvant);
        double somme = 0;
        for (const QString &f : finales) {
            const double solde = soldes.value(f);
            somme += solde;
            r.Cascade.push_back(PsimLigne(
                {PsimU("★ Bilan final"), PsimU("Indirects reçus"), QVariant(),
                 QStringLiteral("%1 % du total").arg(TexteDecimales(X > 0 ? solde * 100 / X : 0, 1)), f,
                 solde, PsimU("Section principale imputée")},
                3));
        }
        // The gap shows what the keys lost (a key short of 100 %) or created (above it).
        double ecart = X - somme;
        // Turns a rounding residue into a plain 0. A real gap stays: a source holding 8000 with a
        // key of 90 % passes on 7200, which leaves 800.
        if (std::fabs(ecart) < 0.005)
            ecart = 0;
        r.Cascade.push_back(
            PsimLigne({QStringLiteral("TOTAL CASCADE"), QStringLiteral("%1 source(s)").arg(sources.size()), X,
                       QStringLiteral("100,00 %"), QStringLiteral("%1 atelier(s)").arg(finales.size()), somme,
                       PsimU("Écart compta générale : %1 DA").arg(PsimMontant(ecart))},
                      5));
    }

    // Part 3: the entries of a production and of a production-charges document.
    const double M = m1 + m2, T = G * 0.19, total = M + S + G + T;
    const QString jstock = QStringLiteral("JSTOCK"), jachat = QStringLiteral("JACHAT");
    const QString ventile = PsimU("Ventilé sur PROD & CENTRE");
    const QVariant vide;
    // Debits M + S + G + T face credits M + S + (G + T), so one variable serves both totals: 40000
    // + 55000 + 12000 + 2280 = 109280 with the default inputs. The rate used for T is also written
    // in the label of account 44566, and the two must change together. X is not posted here.
    r.Ecritures = {
        PsimLigne({jstock, QStringLiteral("601"), PsimU("Consommation matières premières (sortie CUMP)"), M,
                   vide, ventile},
                  1),
        PsimLigne({jstock, QStringLiteral("31"), PsimU("Sortie du stock matières premières"), vide, M,
                   PsimU("Compte de stock (bilan)")},
                  1),
        PsimLigne({jstock, QStringLiteral("355"), PsimU("Entrée stock produits finis (coût complet)"), S,
                   vide, PsimU("Matières + Chg dir. + Chg glob.")},
                  1),
        PsimLigne({jstock, QStringLiteral("724"), PsimU("Production stockée (variation de stocks PF)"), vide,
                   S, ventile},
                  1),
        PsimLigne({jachat, QStringLiteral("611"), PsimU("Charges de production HT (doc. type 15)"), G, vide,
                   ventile},
                  2),
        PsimLigne({jachat, QStringLiteral("44566"), PsimU("TVA déductible sur charges de production (19 %)"),
                   T, vide, PsimU("TVA récupérable")},
                  2),
        PsimLigne({jachat, QStringLiteral("401"), PsimU("Fournisseur / Prestataire de production TTC"), vide,
                   G + T, PsimU("Auxiliaire tiers lettrable")},
                  2),
        PsimLigne({QStringLiteral("TOTAL"), PsimU("ÉQUILIBRE"),
                   PsimU("Total des écritures simulées (Débit = Crédit)"), total, total,
                   PsimU("Pièces équilibrées au centime près")},
                  3),
    };
    return r;
}

// The tables are built at the first call and live until the program ends, so the reference may be
// kept. A column's place is its enumerator's value; the last one, of width 0, takes the style
// added by PsimLigne.
const std::vector<TColonne> &Colonnes(TGrille AGrille) {
    static const std::vector<TColonne> couts = {{"Mode de répartition", 165, "", false},
                                                {"Produit", 110, "", false},
                                                {"Qté", 65, ",0.##", true},
                                                {"Matières (DA)", 105, ",0.00", true},
                                                {"Chg dir.", 85, ",0.00", false},
                                                {"Chg glob.", 95, ",0.00", false},
                                                {"Coût stock (DA)", 112, ",0.00", false},
                                                {"CUMP / unité", 102, ",0.00", false},
                                                {"Impact CUMP", 108, "", true},
                                                {"", 0, "", false}};
    static const std::vector<TColonne> cascade = {{"Étape", 105, "", false},
                                                  {"Section source", 110, "", false},
                                                  {"Montant cédé (DA)", 120, ",0.00", true},
                                                  {"Clé / Part", 115, "", false},
                                                  {"Section cible", 110, "", false},
                                                  {"Montant reçu (DA)", 125, ",0.00", true},
                                                  {"Bilan / Statut", 165, "", false},
                                                  {"", 0, "", false}};
    static const std::vector<TColonne> ecritures = {{"Journal", 85, "", false},
                                                    {"Compte", 75, "", false},
                                                    {"Libellé de l'écriture SCF", 255, "", false},
                                                    {"Débit (DA)", 115, ",0.00", true},
                                                    {"Crédit (DA)", 115, ",0.00", true},
                                                    {"Ventilation analytique", 195, "", false},
                                                    {"", 0, "", false}};
    switch (AGrille) {
    case TGrille::Couts:
        return couts;
    case TGrille::Cascade:
        return cascade;
    case TGrille::Ecritures:
        break;
    }
    return ecritures;
}

bool AffichageSombre(const QColor &AContenu) {
    // The weights add up to 1000, so a grey of level v gives 1000 × v: 127 is dark, 128 is not.
    return AContenu.red() * 299 + AContenu.green() * 587 + AContenu.blue() * 114 < 128000;
}

// AStyle is the number Simuler put on the row, and its meaning depends on the grid. Tests go from
// the whole row to the single cell: totals first, then columns with colours of their own, then the
// row's tint. A style without a tint, such as 4 in the cascade, gives invalid colours.
TCouleurs CouleursCellule(TGrille AGrille, int AStyle, int AColonne, const QString &ATexte, bool ASombre) {
    // One row of the table: background and text, light then dark, and the bold columns (-1: all).
    struct TTeinte {
        const char *FondClair, *FondSombre, *TexteClair, *TexteSombre;
    };
    const auto teinte = [ASombre](const TTeinte &t, bool AGras) {
        TCouleurs c;
        c.Fond = QColor(QLatin1String(ASombre ? t.FondSombre : t.FondClair));
        c.Texte = QColor(QLatin1String(ASombre ? t.TexteSombre : t.TexteClair));
        c.Gras = AGras;
        return c;
    };
    // Works on a copy of the row's colours and leaves the background alone, so the cell still
    // blends with its row while its text stands out in bold.
    const auto texteSeul = [ASombre](TCouleurs ALigne, const char *AClair, const char *ASombreTxt) {
        ALigne.Texte = QColor(QLatin1String(ASombre ? ASombreTxt : AClair));
        ALigne.Gras = true;
        return ALigne;
    };
    switch (AGrille) {
    case TGrille::Couts: {
        if (AStyle == 3)
            return teinte({"#E2EAF4", "#2C3646", "#0F1C32", "#F0F6FF"}, true);
        if (AStyle != 1 && AStyle != 2)
            return {};
        if (AColonne == ColCout::Cump)
            return teinte({"#DAEBFF", "#223E62", "#0C3A94", "#A5D7FF"}, true);
        const TCouleurs ligne = AStyle == 1
                                    ? teinte({"#EAF4FF", "#1C304A", "#122A4C", "#E2EEFF"},
                                             AColonne == ColCout::Mode || AColonne == ColCout::Produit)
                                    : teinte({"#EEFBF4", "#183428", "#14442C", "#D6F5E4"}, false);
        // Depends on the wording of the cell: a plus is dearer than the active mode, a minus
        // cheaper. "Référence" must be spelt as in Simuler or the active rows lose this colour.
        // "Identique" matches no test and keeps the row's colours.
        if (AColonne == ColCout::Impact) {
            if (ATexte.startsWith(QLatin1Char('+')))
                return texteSeul(ligne, "#BA440A", "#FFB46E");
            if (ATexte.startsWith(QLatin1Char('-')))
                return texteSeul(ligne, "#108042", "#78EBA8");
            if (ATexte == PsimU("Référence"))
                return texteSeul(ligne, "#185AB9", "#91C6FF");
        }
        return ligne;
    }
    case TGrille::Cascade:
        // Styles 1 and 2 alternate from one order to the next, 3 is a final balance and 5 the
        // total.
        switch (AStyle) {
        case 1:
            return teinte({"#FFF7E8", "#3E2E16", "#733A08", "#FFE8C0"}, AColonne == ColCascade::Recu);
        case 2:
            return teinte({"#F4F0FF", "#302448", "#442480", "#E8DCFF"}, AColonne == ColCascade::Recu);
        case 3:
            return teinte({"#E8F8EE", "#163A27", "#106634", "#AFF5C8"}, AColonne == ColCascade::Etape ||
                                                                            AColonne == ColCascade::Cible ||
                                                                            AColonne == ColCascade::Recu);
        case 5:
            return teinte({"#D4F0DE", "#224834", "#0A4E26", "#E1FFEB"}, true);
        default:
            return {};
        }
    case TGrille::Ecritures: {
        if (AStyle == 3)
            return teinte({"#E0F6E8", "#163E2A", "#0C5C2E", "#C3FCD7"}, true);
        if (AStyle != 1 && AStyle != 2)
            return {};
        // Style 1 is on the JSTOCK lines and 2 on the JACHAT lines. The columns not tested below
        // keep this tint.
        TCouleurs ligne =
            AStyle == 1
                ? teinte({"#F0F7FF", "#1A2C40", "#142C4A", "#E0EEFF"}, AColonne == ColEcriture::Compte)
                : teinte({"#FFF4EB", "#3C2618", "#70300C", "#FFE4CC"}, AColonne == ColEcriture::Compte);
        if (AColonne == ColEcriture::Debit)
            return texteSeul(ligne, "#0E4AA8", "#82C6FF");
        if (AColonne == ColEcriture::Credit)
            return texteSeul(ligne, "#0F7C42", "#7DEBAF");
        if (AColonne == ColEcriture::Ventilation) {
            ligne.Texte = QColor(QLatin1String(ASombre ? "#C4ACFF" : "#5C36A8"));
            ligne.Gras = false;
        }
        return ligne;
    }
    }
    return {};
}

} // namespace ProdSimulation
