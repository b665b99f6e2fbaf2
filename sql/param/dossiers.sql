-- Dossiers, login accounts and the administrator password: the program's own parameter schema
-- script, kept once among the program's resources.
\ir ../../resources/sql/VELMOR7PARAM.sql
