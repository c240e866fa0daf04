-- Tables and a function of the sample schema.
CREATE TABLE users (
    id INTEGER PRIMARY KEY,
    name VARCHAR(80) NOT NULL
);

CREATE FUNCTION user_count() RETURNS INTEGER
BEGIN
    RETURN (SELECT COUNT(*) FROM users);
END;

SELECT name FROM users WHERE id IN (SELECT id FROM users);
