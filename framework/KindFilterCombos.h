#pragma once
// The kind filter combos of the lists of documents, articles and third parties: a heading that
// stands for every kind (object 0) followed by the kinds of one family, or of every document, as
// the dossier's operation-type registry lists them, each with its kind number as its object.
// Each filler selects the last entry of the kind asked (the heading when none) and answers the
// selected index.

class TKvComboBox;

int RemplirComboTypesDocFamille(TKvComboBox *ACombo, int ATypex, int ATypeOperDoc);
int RemplirComboTousDocuments(TKvComboBox *ACombo, int ATypex);
int RemplirComboTypesArticles(TKvComboBox *ACombo, int ATypex, int ATypeOperArt);
int RemplirComboTypesTiers(TKvComboBox *ACombo, int ATypex, int ATypeOperCli);

// The kind an entry of such a combo stands for (0 for the heading or no entry).
int TypexCombo(const TKvComboBox *ACombo, int AIndex);
