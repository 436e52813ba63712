-- The four table files of the program. Each "-- file:" line starts the statements of one file;
-- inside every file there is one table named like the file without its extension.
-- Texts are at most 255 characters of Windows-1251; dates are 'YYYY-MM-DD',
-- dates with time 'YYYY-MM-DD HH:MM:SS'. AUTOINCREMENT keeps deleted keys from coming back.

-- file: ZarvoBase.DB
CREATE TABLE ZarvoBase (
  ID       INTEGER PRIMARY KEY AUTOINCREMENT,
  Name     TEXT,
  Grup     TEXT,
  Podgroup TEXT,
  Artikul  TEXT,
  Firma    TEXT,
  Strana   TEXT,
  Kol      REAL,
  Price    REAL,
  Data     TEXT
);
-- The category, section, maker and country lists are the distinct values of their columns, and
-- goods typed by hand are looked up by their texts: these indexes keep both quick on a large stock.
CREATE INDEX ZarvoBase_Name ON ZarvoBase (Name);
CREATE INDEX ZarvoBase_Grup ON ZarvoBase (Grup);
CREATE INDEX ZarvoBase_Podgroup ON ZarvoBase (Podgroup);
CREATE INDEX ZarvoBase_Firma ON ZarvoBase (Firma);
CREATE INDEX ZarvoBase_Strana ON ZarvoBase (Strana);

-- file: Invoice1.DB
CREATE TABLE Invoice1 (
  Code     INTEGER PRIMARY KEY AUTOINCREMENT,
  Chislo   TEXT,
  Sender   TEXT,
  Recipien TEXT,
  Summa    REAL
);

-- file: Invoice2.DB
CREATE TABLE Invoice2 (
  ID       INTEGER PRIMARY KEY AUTOINCREMENT,
  Sootv    INTEGER,
  Name     TEXT,
  Grup     TEXT,
  Podgroup TEXT,
  Artikul  TEXT,
  Firma    TEXT,
  Strana   TEXT,
  Kol      REAL,
  Price    REAL
);
-- The lines of one invoice are looked up by their header's number.
CREATE INDEX Invoice2_Sootv ON Invoice2 (Sootv);

-- file: Temp.db
CREATE TABLE Temp (
  ID       INTEGER PRIMARY KEY,
  Name     TEXT,
  Grup     TEXT,
  Podgroup TEXT,
  Artikul  TEXT,
  Firma    TEXT,
  Strana   TEXT,
  Kol      REAL,
  Price    REAL
);
