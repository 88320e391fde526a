CREATE TABLE Servicio_Cups (Cod_Servicio varchar(5) NOT NULL, Cod_Cups varchar(8) NOT NULL,
	CONSTRAINT Servicio_Cups_PK PRIMARY KEY (Cod_Servicio, Cod_Cups),
	CONSTRAINT FK_Servicio_Cups_Cups FOREIGN KEY (Cod_Cups) REFERENCES CUPS (Cod_Cups))