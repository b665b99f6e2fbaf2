// The layout operations of a dashboard being configured, on definitions written as rows of
// one-letter elements ("ab|c": a and b on the first row, c alone on the second): the moves of the
// configuration menu, alone on a new row, duplicate, delete, add after, width and height, a stale
// place, and what the menu offers for a place.

#include "dashboards/windows/TdbDisposition.h"

#include <gtest/gtest.h>

namespace {

TTdbConfig DispositionTdb(const char *ATexte) {
    TTdbConfig c;
    const QString texte = QLatin1String(ATexte);
    if (texte.isEmpty())
        return c;
    for (const QString &ligne : texte.split(QLatin1Char('|'))) {
        TTdbLigne l;
        for (const QChar ch : ligne) {
            TTdbElement e;
            e.Titre = ch;
            // capitals are charts, the others cards
            e.TypeElement = ch.isUpper() ? teGraphique : teKpi;
            l.Elements.append(e);
        }
        c.Lignes.append(l);
    }
    return c;
}

QString TexteDispositionTdb(const TTdbConfig &AConfig) {
    QStringList lignes;
    for (const TTdbLigne &l : AConfig.Lignes) {
        QString s;
        for (const TTdbElement &e : l.Elements)
            s += e.Titre;
        lignes << s;
    }
    return lignes.join(QLatin1Char('|'));
}

} // namespace

TEST(TdbDisposition, MenuCommandsMoveDuplicateAndDeleteWithoutLeavingAnEmptyRow) {
    const struct {
        const char *Avant;
        int Ligne, Rang, Commande;
        const char *Apres;
    } cas[] = {
        // up: from a shared first row alone on a new first row, above the others
        {"ab|c", 0, 1, tccMonter, "b|a|c"},
        // up: the last element of row 2 goes to the end of row 1, and row 2 disappears
        {"ab|c", 1, 0, tccMonter, "abc"},
        {"a|bc", 1, 1, tccMonter, "ac|b"},
        // down: from a shared last row alone on a new last row; from a middle row first of the next
        {"a|bc", 1, 0, tccDescendre, "a|c|b"},
        {"a|bc|d", 1, 1, tccDescendre, "a|b|cd"},
        {"a|b|cd", 1, 0, tccDescendre, "a|bcd"},
        // alone: the second of three gets a row of its own right below
        {"abc|d", 0, 1, tccSeul, "ac|b|d"},
        // left and right swap with the neighbour
        {"abc", 0, 1, tccGauche, "bac"},
        {"abc", 0, 1, tccDroite, "acb"},
        {"abc", 0, 0, tccGauche, "abc"},
        {"abc", 0, 2, tccDroite, "abc"},
        // duplicate right after itself
        {"ab|c", 0, 0, tccDupliquer, "aab|c"},
        {"ab|c", 1, 0, tccDupliquer, "ab|cc"},
        // delete: the row goes when it is left empty, the last element leaves no row
        {"ab|c", 0, 0, tccSupprimer, "b|c"},
        {"ab|c|d", 1, 0, tccSupprimer, "ab|d"},
        {"a", 0, 0, tccSupprimer, ""},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(std::string(c.Avant) + " (" + std::to_string(c.Ligne) + "," + std::to_string(c.Rang) +
                     ") " + std::to_string(c.Commande));
        TTdbConfig config = DispositionTdb(c.Avant);
        EXPECT_TRUE(AppliquerCommandeTdb(config, c.Ligne, c.Rang, c.Commande, 0));
        EXPECT_EQ(TexteDispositionTdb(config), QLatin1String(c.Apres));
        for (const TTdbLigne &l : config.Lignes)
            EXPECT_FALSE(l.Elements.isEmpty());
    }
}

TEST(TdbDisposition, AStalePlaceOrAnUnknownCommandChangesNothing) {
    const struct {
        int Ligne, Rang, Commande;
    } cas[] = {{0, 2, tccSupprimer}, {2, 0, tccMonter}, {-1, 0, tccDupliquer},  {0, -1, tccLargeur},
               {0, 0, tccModifier},  {0, 0, tccAucune}, {0, 0, tccAjouterApres}};
    for (const auto &c : cas) {
        SCOPED_TRACE(std::to_string(c.Ligne) + "," + std::to_string(c.Rang) + " " +
                     std::to_string(c.Commande));
        TTdbConfig config = DispositionTdb("ab|c");
        EXPECT_FALSE(AppliquerCommandeTdb(config, c.Ligne, c.Rang, c.Commande, 0));
        EXPECT_EQ(TexteDispositionTdb(config), QStringLiteral("ab|c"));
    }
    TTdbConfig config = DispositionTdb("ab|c");
    EXPECT_FALSE(DeplacerElementTdb(config, 0, 0, 5, 0, false)) << "no row to move into";
    EXPECT_EQ(TexteDispositionTdb(config), QStringLiteral("ab|c"));
}

TEST(TdbDisposition, MovingOntoANewRowClampsItsPosition) {
    const struct {
        const char *Avant;
        int L, R, LC, RC;
        bool NouvelleLigne;
        const char *Apres;
    } cas[] = {
        {"ab|c", 0, 0, 9, 0, true, "b|c|a"},   {"ab|c", 1, 0, -3, 0, true, "c|ab"},
        {"ab|c", 0, 1, 0, 0, true, "b|a|c"},   {"ab|cd", 1, 1, 0, 1, false, "adb|c"},
        {"ab|cd", 0, 0, 1, 9, false, "b|cda"}, {"ab|cd", 0, 0, 1, -2, false, "b|acd"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Avant);
        TTdbConfig config = DispositionTdb(c.Avant);
        EXPECT_TRUE(DeplacerElementTdb(config, c.L, c.R, c.LC, c.RC, c.NouvelleLigne));
        EXPECT_EQ(TexteDispositionTdb(config), QLatin1String(c.Apres));
    }
}

TEST(TdbDisposition, WidthAndHeightTakeTheChosenEntryClamped) {
    const struct {
        int Commande, Sous;
        int Largeur;
        TTdbHauteur Hauteur;
    } cas[] = {
        {tccLargeur, 4, 9, thNormale}, // "Trois quarts"
        {tccLargeur, 0, 3, thNormale},  {tccLargeur, 5, 12, thNormale}, {tccLargeur, 17, 12, thNormale},
        {tccLargeur, -1, 3, thNormale}, {tccHauteur, 0, 6, thPetite},   {tccHauteur, 2, 6, thGrande},
        {tccHauteur, 7, 6, thGrande},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(std::to_string(c.Commande) + "/" + std::to_string(c.Sous));
        TTdbConfig config = DispositionTdb("aB");
        ASSERT_TRUE(AppliquerCommandeTdb(config, 0, 1, c.Commande, c.Sous));
        EXPECT_EQ(config.Lignes[0].Elements[1].Largeur, c.Largeur);
        EXPECT_EQ(config.Lignes[0].Elements[1].Hauteur, c.Hauteur);
        EXPECT_EQ(config.Lignes[0].Elements[0].Largeur, 6) << "only the target changes";
    }
}

TEST(TdbDisposition, AddingAfterAnElementOrAtTheEnd) {
    const struct {
        const char *Avant;
        int Ligne, Rang;
        const char *Apres;
    } cas[] = {{"ab|c", -1, 0, "ab|c|x"}, {"ab|c", 2, 0, "ab|c|x"}, {"ab|c", 0, 0, "axb|c"},
               {"ab|c", 0, 1, "abx|c"},   {"ab|c", 0, 8, "abx|c"},  {"", -1, 0, "x"}};
    for (const auto &c : cas) {
        SCOPED_TRACE(std::string(c.Avant) + " " + std::to_string(c.Ligne));
        TTdbConfig config = DispositionTdb(c.Avant);
        TTdbElement x;
        x.Titre = QStringLiteral("x");
        InsererElementTdb(config, c.Ligne, c.Rang, x);
        EXPECT_EQ(TexteDispositionTdb(config), QLatin1String(c.Apres));
    }
}

TEST(TdbDisposition, TheMenuOffersWhatThePlaceAllows) {
    const struct {
        const char *Disposition;
        int Ligne, Rang;
        bool Hauteur, Gauche, Droite, Monter, Descendre, Seul;
    } cas[] = {
        // the only element of the first (and only) row can go nowhere
        {"a", 0, 0, false, false, false, false, false, false},
        {"a|b", 0, 0, false, false, false, false, true, false},
        {"a|b", 1, 0, false, false, false, true, false, false},
        {"aB", 0, 0, false, false, true, true, true, true},
        {"aB", 0, 1, true, true, false, true, true, true},
        {"a|bcd|e", 1, 1, false, true, true, true, true, true},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(std::string(c.Disposition) + " " + std::to_string(c.Ligne) + "," +
                     std::to_string(c.Rang));
        const TTdbEtatMenuConfig e = EtatMenuConfigTdb(DispositionTdb(c.Disposition), c.Ligne, c.Rang);
        EXPECT_EQ(e.Hauteur, c.Hauteur);
        EXPECT_EQ(e.Gauche, c.Gauche);
        EXPECT_EQ(e.Droite, c.Droite);
        EXPECT_EQ(e.Monter, c.Monter);
        EXPECT_EQ(e.Descendre, c.Descendre);
        EXPECT_EQ(e.Seul, c.Seul);
    }
    TTdbConfig config = DispositionTdb("aB");
    config.Lignes[0].Elements[1].Largeur = 9;
    config.Lignes[0].Elements[1].Hauteur = thGrande;
    config.Lignes[0].Elements[0].Largeur = 5; // none of the offered widths
    EXPECT_EQ(EtatMenuConfigTdb(config, 0, 1).LargeurCochee, 4);
    EXPECT_EQ(EtatMenuConfigTdb(config, 0, 1).HauteurCochee, int(thGrande));
    EXPECT_EQ(EtatMenuConfigTdb(config, 0, 0).LargeurCochee, -1);
}
