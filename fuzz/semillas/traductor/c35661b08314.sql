CREATE TABLE Tipo_Recurso (Cod_Tipo_Recurso int NOT NULL, Nombre_Tipo_Recurso nvarchar(60) NULL, Descripcion nvarchar(100) NULL,
	Unidad varchar(20) NULL, Tipo varchar(2) NULL, Grupo varchar(2) NULL, Clase varchar(2) NULL, Orden varchar(3) NULL, Marca varchar(1) NULL,
	CONSTRAINT Tipo_Recurso_PK PRIMARY KEY (Cod_Tipo_Recurso))