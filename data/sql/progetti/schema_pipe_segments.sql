-- The pipe-length dialog steps through the pipe segments of a layer: each row also carries
-- its segment number, the id of the segment's line on drawing layer 1 and its length.
ALTER TABLE Pipe ADD COLUMN Tratto SHORT;
ALTER TABLE Pipe ADD COLUMN IDTratto TEXT(50) COLLATE NOCASE;
ALTER TABLE Pipe ADD COLUMN Metri SINGLE;
