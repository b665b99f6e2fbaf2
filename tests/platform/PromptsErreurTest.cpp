// The error box of the prompts service: a long server error shows its sentence, the rest behind
// "Détails", so that the box fits the screen; a short message is shown whole.
#include "platform/prompts/Prompts.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <gtest/gtest.h>

namespace {

// A row's details flag settles what SeparerDetails must return: empty details when the whole text
// is the sentence, otherwise the complete text again and not just what was cut off.
TEST(SeparerDetails, TheSentenceComesFirstTheRestGoesToTheDetails) {
    struct Cas {
        const char *nom;
        QString texte;
        QString phrase;
        bool details;
    };
    // Thirty lines without any DETAIL or CONTEXT line, so only the line count can cut them: the
    // expected sentence is the first eight, "ligne 0" to "ligne 7".
    QStringList longue;
    for (int i = 0; i < 30; ++i)
        longue << QStringLiteral("ligne %1").arg(i);
    // The second row keeps its \r\n because a text shown whole comes back untouched; the last one
    // has no line break, so 2000 characters are cut to 600 plus the ellipsis.
    const Cas cas[] = {
        {"court", QStringLiteral("Le client est obligatoire."), QStringLiteral("Le client est obligatoire."),
         false},
        {"deux lignes", QStringLiteral("Enregistrement impossible :\r\nle client est bloqué."),
         QStringLiteral("Enregistrement impossible :\r\nle client est bloqué."), false},
        {"serveur",
         QStringLiteral(
             "ERROR:  permission denied for view regles_compte\nCONTEXT:  SQL statement \"SELECT 1 "
             "FROM velmor_runtime.regles_compte\"\nPL/pgSQL function x() line 3 at PERFORM"),
         QStringLiteral("ERROR:  permission denied for view regles_compte"), true},
        {"sans fin", longue.join(QLatin1Char('\n')), longue.mid(0, 8).join(QLatin1Char('\n')), true},
        {"une ligne trop longue", QString(2000, QLatin1Char('x')),
         QString(600, QLatin1Char('x')) + QStringLiteral("…"), true},
    };
    for (const Cas &c : cas) {
        QString phrase, details;
        Prompts::SeparerDetails(c.texte, phrase, details);
        EXPECT_EQ(phrase, c.phrase) << c.nom;
        EXPECT_EQ(!details.isEmpty(), c.details) << c.nom;
        // Details are compared with \n line ends and trimmed. The copy is needed because replace
        // changes the string in place and c is const.
        const QString entier =
            QString(c.texte).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed();
        EXPECT_EQ(details, c.details ? entier : QString()) << c.nom << ": the details keep the whole text";
    }
}

// The box itself, as the user meets it: the sentence as its text, "Détails" beside OK.
TEST(BoiteErreur, ALongErrorShowsItsSentenceAndADetailsButton) {
    // With no handler set, ShowError has to open the real message box, which is what this test
    // reads.
    Prompts::SetHandler({});
    QString texte, detaille;
    QStringList boutons;
    // Queued before ShowError because that call blocks in the box's own event loop, where the
    // timer fires. The captured locals are still alive then.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Everything is copied out now, as the box may be gone once ShowError returns.
        texte = box->text();
        detaille = box->detailedText();
        for (QAbstractButton *b : box->buttons())
            boutons << b->text();
        // Ends the modal loop; without it ShowError would not return and the test would hang.
        box->accept();
    });
    Prompts::ShowError(QStringLiteral("ERROR:  la période est verrouillée\nDETAIL:  mois 2026-12\nCONTEXT:  "
                                      "PL/pgSQL function paie_payer(uuid) line 12 at RAISE"));
    // The sentence stops before the DETAIL line, so DETAIL and CONTEXT both go behind the button.
    EXPECT_EQ(texte, QStringLiteral("ERROR:  la période est verrouillée"));
    EXPECT_TRUE(detaille.contains(QStringLiteral("paie_payer"))) << detaille.toStdString();
    EXPECT_TRUE(boutons.contains(QStringLiteral("Détails"))) << boutons.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boutons.contains(QStringLiteral("OK")));
}

} // namespace
