-- The dictionary database: reusable documents and partners (exchange.sql) plus the columns of
-- the older partner layout, which its lists still read and the record copy maps onto the
-- current columns (Per_* natural person, Ip_* entrepreneur, Org_* legal entity).

ALTER TABLE Partners ADD COLUMN Per_FirstName VARCHAR(100);
ALTER TABLE Partners ADD COLUMN Per_LastName VARCHAR(100);
ALTER TABLE Partners ADD COLUMN Per_Partmonic VARCHAR(100);
ALTER TABLE Partners ADD COLUMN Per_Inn VARCHAR(12);
ALTER TABLE Partners ADD COLUMN Per_Document_ID INTEGER;
ALTER TABLE Partners ADD COLUMN Ip_FirstName VARCHAR(100);
ALTER TABLE Partners ADD COLUMN Ip_LastName VARCHAR(100);
ALTER TABLE Partners ADD COLUMN Ip_Partmonic VARCHAR(100);
ALTER TABLE Partners ADD COLUMN Ip_Inn VARCHAR(12);
ALTER TABLE Partners ADD COLUMN Ip_Ogrn VARCHAR(15);
ALTER TABLE Partners ADD COLUMN Org_Inn VARCHAR(12);
ALTER TABLE Partners ADD COLUMN Org_Ogrn VARCHAR(15);
