-- Rights of the user groups on document categories, read from the one place the program reads
-- them: the "documents" entries of the group's rights document (usergroups.access), with the rule
-- of velmor_runtime.dra_attrib: no entry is every right (15), 8 alone is "see", any other access
-- is shown (| 8) and 0 hides the category (no row). Bit 8 lets the group's users see the documents
-- of the category, among the links of another document for instance.
DO $$
BEGIN
    -- Dossiers made before kept these rights in a table of their own, out of step with the
    -- rights document.
    IF EXISTS (SELECT 1 FROM pg_class c WHERE c.oid = to_regclass('public.dra_facture') AND c.relkind = 'r') THEN
        DROP TABLE public.dra_facture;
    END IF;
END
$$;

CREATE OR REPLACE VIEW dra_facture AS
SELECT g.id AS usergroup_id, c.id AS codecat_id, e.attrib
FROM usergroups g
CROSS JOIN catfacture c
CROSS JOIN LATERAL (
    SELECT coalesce((
        SELECT CASE WHEN btrim(x ->> 'access') !~ '^[0-9]+$' THEN 15
                    WHEN btrim(x ->> 'access')::integer = 0 THEN 0
                    WHEN btrim(x ->> 'access')::integer = 8 THEN 8
                    ELSE (btrim(x ->> 'access')::integer & 7) | 8 END
        FROM jsonb_array_elements(CASE WHEN jsonb_typeof(g.access -> 'documents') = 'array'
                                       THEN g.access -> 'documents' ELSE '[]'::jsonb END) x
        WHERE velmor_runtime.uuid_ou_null(x ->> 'uid') = c.id
        LIMIT 1), 15) AS attrib) e
WHERE e.attrib <> 0;
