-- The Tervion family database, in SQL Server's dialect, as the updater finds
-- it on a SQL Server installation: the tables it reads and writes, with the
-- column orders and the constraint and index names its migrations rely on.
-- Columns that the updater adds itself (INSTITUCION.Estado, E_Mail and
-- Cod_Prestador, CUPS.Tipo_Cups and the classification codes,
-- Portafolio_Servicio.Estado, Tipo_Poblacion.Cod_Ministerio_Etnico,
-- ADMINISTRADORAS_SALUD.Encargado_EAS and Direccion, Diagnostico.Nombre125_Dx)
-- and the tables it creates (Dx21grupos, Dx298grupos, the CUPS
-- classification tables, Cups_Soat, Medicamento1830, Hab_Institucion_Principal)
-- are left to it. Statements are separated by lines holding only GO.

-- ------------------------------------------------------------ territory

CREATE TABLE [dbo].[Municipio] (
	[Cod_Municipio] [varchar] (5) NOT NULL ,
	[Nombre_Municipio] [nvarchar] (60) NOT NULL ,
	[Cod_Departamento] [varchar] (2) NOT NULL ,
	CONSTRAINT [Municipio_PK] PRIMARY KEY CLUSTERED ([Cod_Municipio])
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[Usuario] (
	[Cod_Usuario] [varchar] (8) NOT NULL ,
	[Nombre_Usuario] [nvarchar] (60) NULL ,
	[CC_Usuario] [numeric] (15, 0) NULL ,
	[Sexo_Usuario] [bit] NULL ,
	[Nacimiento_Usuario] [datetime] NULL ,
	[Dir_Residencia_Usuario] [nvarchar] (60) NULL ,
	[Tel_Residencia_Usuario] [varchar] (20) NULL ,
	[Dir_Laboral_Usuario] [nvarchar] (60) NULL ,
	[Tel_Laboral_Usuario] [varchar] (20) NULL ,
	[Num_Radio_Usuario] [varchar] (20) NULL ,
	[Tel_Otro_Usuario] [varchar] (20) NULL ,
	[Contratacion_Usuario] [varchar] (20) NULL ,
	[Cod_Mun_Contratacion_Usuario] [varchar] (5) NULL ,
	[Institucion_Usuario] [varchar] (15) NULL ,
	[Cargo_Usuario] [nvarchar] (50) NULL ,
	[N_Academico_Usuario] [nvarchar] (50) NULL ,
	[Estado_Usuario] [bit] NULL ,
	[Categoria_Usuario] [int] NULL ,
	[MATRICULA] [varchar] (15) NULL ,
	[Especialidad] [nvarchar] (50) NULL ,
	[Passw_Usuario] [varchar] (64) NULL ,
	CONSTRAINT [Usuario_PK] PRIMARY KEY CLUSTERED ([Cod_Usuario])
) ON [PRIMARY]
GO

CREATE TABLE Otros_Parametros (Cod_Municipio varchar(5) NULL, Tipo_Sisben varchar(3) NULL)
GO

-- ------------------------------------------------------------ institutions

-- The institution loader reads columns 0 to 33 by position.
CREATE TABLE [dbo].[INSTITUCION] (
	[COD_INSTITUCION] [varchar] (12) NOT NULL ,
	[NOMBRE_INSTITUCION] [nvarchar] (200) NULL ,
	[Tipo_Institucion] [int] NULL ,
	[COD_MUNICIPIO] [varchar] (5) NULL ,
	[Direccion] [nvarchar] (100) NULL ,
	[Jefe_Referencia] [nvarchar] (60) NULL ,
	[RadioFrecuencia] [int] NULL ,
	[Nivel_Atencion] [varchar] (1) NULL ,
	[Naturaleza] [int] NULL ,
	[Num_Recursos0] [int] NULL ,
	[Num_Recursos1] [int] NULL ,
	[Num_Recursos2] [int] NULL ,
	[Num_Recursos3] [int] NULL ,
	[Num_Recursos4] [int] NULL ,
	[Num_Recursos5] [int] NULL ,
	[Num_Recursos6] [int] NULL ,
	[Horario_CExterna] [varchar] (50) NULL ,
	[Horario_Curacion] [varchar] (50) NULL ,
	[Horario_Vacuna] [varchar] (50) NULL ,
	[Horario_Urgencia] [varchar] (50) NULL ,
	[Horario_CEspecialista] [varchar] (50) NULL ,
	[Cod_Usuario] [varchar] (8) NULL ,
	[Fecha_Sistema] [datetime] NULL ,
	[Informante_Camas_M] [nvarchar] (60) NULL ,
	[Informante_Camas_T] [nvarchar] (60) NULL ,
	[Informante_Camas_N] [nvarchar] (60) NULL ,
	[Fecha_Camas_M] [datetime] NULL ,
	[Fecha_Camas_T] [datetime] NULL ,
	[Fecha_Camas_N] [datetime] NULL ,
	[Cod_Usuario_Camas_M] [varchar] (8) NULL ,
	[Cod_Usuario_Camas_T] [varchar] (8) NULL ,
	[Cod_Usuario_Camas_N] [varchar] (8) NULL ,
	[BarrioVereda] [int] NULL ,
	[Tipo_BarrioVereda] [int] NULL ,
	[Telefono] [varchar] (20) NULL ,
	[Cod_Institucion_Ant] [varchar] (15) NULL ,
	CONSTRAINT [INSTITUCION_PK] PRIMARY KEY NONCLUSTERED ([COD_INSTITUCION])
) ON [PRIMARY]
GO
CREATE INDEX [INSTITUCIONCOD_INSTITUCION] ON [dbo].[INSTITUCION]([COD_INSTITUCION]) ON [PRIMARY]
GO

CREATE TABLE Telefono_Institucion (Cod_Institucion varchar(15) NOT NULL, Telefono varchar(20) NULL)
GO

CREATE TABLE [dbo].[CONTRATO_INSTITUCION_V] (
	[Num_Contrato] [varchar] (15) NOT NULL ,
	[Cod_Institucion] [varchar] (12) NOT NULL ,
	[Cod_Municipio] [varchar] (5) NULL ,
	[Fecha_Inicio] [datetime] NULL ,
	[Fecha_Fin] [datetime] NULL ,
	[Valor_Contrato] [numeric] (15, 2) NULL
) ON [PRIMARY]
GO
ALTER TABLE [dbo].[CONTRATO_INSTITUCION_V] WITH CHECK ADD CONSTRAINT [CONTRATO_INSTITUCION_V_FK00] FOREIGN KEY ([Cod_Institucion]) REFERENCES [dbo].[INSTITUCION] ([COD_INSTITUCION])
GO
CREATE INDEX [InstitucionContrato_Institucion_V] ON [dbo].[CONTRATO_INSTITUCION_V]([Cod_Institucion]) ON [PRIMARY]
GO
CREATE INDEX [Contrato_Institucion_VCod_Institucion] ON [dbo].[CONTRATO_INSTITUCION_V]([Cod_Institucion]) ON [PRIMARY]
GO

CREATE TABLE CONTRATO_ARS_SEGUIMIENTO (
	COD_MUNICIPIO varchar(5) NOT NULL, COD_ARS varchar(11) NOT NULL, NUM_CONTRATO varchar(15) NOT NULL,
	COD_IPS varchar(12) NOT NULL, Fecha_Seguimiento datetime NULL, Observacion nvarchar(255) NULL,
	CONSTRAINT aaaaaContrato_ARS_Seguimiento_PK PRIMARY KEY NONCLUSTERED (COD_MUNICIPIO, COD_ARS, NUM_CONTRATO, COD_IPS),
	CONSTRAINT FK_CONTRATO_ARS_SEGUIMIENTO_INSTITUCION FOREIGN KEY (COD_IPS) REFERENCES INSTITUCION (COD_INSTITUCION))
GO

-- Tables whose contract number the key widening changes (their foreign keys
-- exist on Access databases of the family only).
CREATE TABLE Portafolio_Servicios_V (Num_Contrato varchar(15) NOT NULL, Cod_Servicio varchar(5) NOT NULL, Cod_Cups varchar(8) NOT NULL, Nombre_Servicio nvarchar(150) NULL, Tipo_Tarifa varchar(10) NULL, Valor_Tarifa numeric(15, 2) NULL, Descuento numeric(15, 2) NULL)
GO
CREATE INDEX Portafolio_Servicios_VLlave ON Portafolio_Servicios_V (Num_Contrato, Cod_Servicio, Cod_Cups)
GO
CREATE TABLE Detalle_Contrato_Interventor (Num_Contrato varchar(15) NOT NULL, Cod_Interventor varchar(15) NULL, Fecha_Asignacion datetime NULL)
GO
CREATE TABLE Modificacion_Contrato_IPS (Num_Contrato varchar(15) NOT NULL, Num_Modificacion int NULL, Valor numeric(15, 2) NULL)
GO
CREATE TABLE Movimiento_Contrato_Ips (Num_Contrato varchar(15) NOT NULL, Fecha_Movimiento datetime NULL, Valor numeric(15, 2) NULL)
GO
CREATE TABLE Contrato_V_Financiacion (Num_Contrato varchar(15) NOT NULL, Fuente varchar(10) NULL, Valor numeric(15, 2) NULL)
GO
CREATE TABLE Clausula_Contrato (Num_Contrato varchar(15) NOT NULL, Num_Clausula int NULL, Texto nvarchar(255) NULL)
GO
CREATE TABLE Movimiento_Financiacion_Ips (Num_Contrato varchar(15) NOT NULL, Fecha_Movimiento datetime NULL, Valor numeric(15, 2) NULL)
GO
CREATE TABLE Interventor_Movimiento (Num_Contrato varchar(15) NOT NULL, Cod_Interventor varchar(15) NULL, Fecha_Movimiento datetime NULL)
GO

-- Tables whose institution codes the homologation moves to the new codes.
CREATE TABLE Sangre (Consecutivo int NOT NULL, Cod_Institucion varchar(15) NULL, Fecha datetime NULL)
GO
CREATE TABLE Reportes_Varios_Institucion (Consecutivo int NOT NULL, Cod_Institucion varchar(15) NULL, Fecha datetime NULL)
GO
CREATE TABLE ReferenciaUrgencia (Consecutivo int NOT NULL, Cod_Institucion_Solicitante varchar(15) NULL, Fecha datetime NULL)
GO
CREATE TABLE Ambulancia (Placa varchar(10) NOT NULL, Cod_Institucion varchar(15) NULL)
GO
CREATE TABLE Cama (Consecutivo int NOT NULL, Cod_Institucion varchar(15) NULL, Tipo_Cama varchar(2) NULL)
GO
CREATE TABLE Portafolio_Servicio_Especialis (Cod_Institucion varchar(15) NOT NULL, Cod_Especialidad varchar(5) NOT NULL)
GO
CREATE TABLE NN (Consecutivo int NOT NULL, Cod_Institucion varchar(15) NULL, Fecha datetime NULL)
GO
CREATE TABLE Notificacion_Urgencia (Consecutivo int NOT NULL, Cod_Institucion varchar(15) NULL, Fecha datetime NULL)
GO
CREATE TABLE Recien_Nacido (Consecutivo int NOT NULL, Cod_Institucion varchar(15) NULL, Fecha_Nacimiento datetime NULL)
GO
CREATE TABLE Asesoria_Medica (Consecutivo int NOT NULL, Cod_Institucion_Sol varchar(15) NULL, Fecha datetime NULL)
GO
CREATE TABLE Servicio_Ambulancia (Consecutivo int NOT NULL, Cod_Institucion_Sol varchar(15) NULL, Fecha datetime NULL)
GO
CREATE TABLE Procurgencia (Consecutivo int NOT NULL, Cod_Institucion_Apoya varchar(15) NULL, Fecha datetime NULL)
GO
CREATE TABLE Vigilancia_Epidemiologica (Consecutivo int NOT NULL, Cod_Institucion_Sol varchar(15) NULL, Fecha datetime NULL)
GO
CREATE TABLE Rechazo_Urgencia (Consecutivo int NOT NULL, Cod_Institucion varchar(15) NULL, Fecha datetime NULL)
GO
CREATE TABLE QYR (Consecutivo int NOT NULL, Cod_Institucion varchar(15) NULL, Fecha datetime NULL)
GO
CREATE TABLE Institucion_Rechazada (Consecutivo int NOT NULL, Cod_Institucion_Destino varchar(15) NULL, Fecha datetime NULL)
GO
CREATE TABLE Radiocomunicacion (Consecutivo int NOT NULL, Cod_Institucion varchar(15) NULL, Fecha datetime NULL)
GO
CREATE TABLE Radiofrecuencia (Consecutivo int NOT NULL, Cod_Institucion varchar(15) NULL, Frecuencia varchar(20) NULL)
GO
CREATE TABLE Toxicologia (Consecutivo int NOT NULL, Cod_Institucion varchar(15) NULL, Fecha datetime NULL)
GO
CREATE TABLE Referencia (Consecutivo int NOT NULL, Cod_Institucion_Solicitante varchar(15) NULL, Cod_Institucion_Destino varchar(15) NULL, Cod_Institucion_Responsable varchar(15) NULL, Fecha datetime NULL)
GO
CREATE TABLE Cita (Consecutivo int NOT NULL, Cod_Institucion_Destino varchar(15) NULL, Fecha datetime NULL)
GO
CREATE TABLE Citas_Crae (Consecutivo int NOT NULL, Cod_Institucion varchar(15) NULL, Fecha datetime NULL)
GO
CREATE TABLE Contrato_Institucion_S (Num_Contrato varchar(15) NOT NULL, Cod_Institucion varchar(15) NULL, Cod_Municipio varchar(5) NULL)
GO

-- ------------------------------------------------------------ services

CREATE TABLE [dbo].[CUPS] (
	[Cod_Cups] [varchar] (8) NOT NULL ,
	[Nombre_Cups] [nvarchar] (150) NULL ,
	[Valor_Cups] [numeric] (15, 2) NULL ,
	[Valor_Anterior] [numeric] (15, 2) NULL ,
	CONSTRAINT [CUPS_PK] PRIMARY KEY CLUSTERED ([Cod_Cups])
) ON [PRIMARY]
GO

CREATE TABLE Soat (Cod_Soat varchar(10) NOT NULL, Nombre_Soat nvarchar(150) NULL, CONSTRAINT Soat_PK PRIMARY KEY (Cod_Soat))
GO
CREATE TABLE Servicio (Cod_Servicio varchar(5) NOT NULL, Nombre_Servicio nvarchar(150) NULL, CONSTRAINT Servicio_PK PRIMARY KEY (Cod_Servicio))
GO
CREATE TABLE Servicio_Cups (Cod_Servicio varchar(5) NOT NULL, Cod_Cups varchar(8) NOT NULL,
	CONSTRAINT Servicio_Cups_PK PRIMARY KEY (Cod_Servicio, Cod_Cups),
	CONSTRAINT FK_Servicio_Cups_Cups FOREIGN KEY (Cod_Cups) REFERENCES CUPS (Cod_Cups))
GO
CREATE TABLE Servicio_Soat (Cod_Servicio varchar(5) NOT NULL, Cod_Soat varchar(10) NOT NULL,
	CONSTRAINT Servicio_Soat_PK PRIMARY KEY (Cod_Servicio, Cod_Soat),
	CONSTRAINT FK_Servicio_Soat_Soat FOREIGN KEY (Cod_Soat) REFERENCES Soat (Cod_Soat))
GO
CREATE TABLE Poblacion_Emergencia (Cod_Tipo_Poblacion int NOT NULL, Cod_Cups varchar(8) NOT NULL, Prioridad int NULL)
GO
CREATE TABLE Portafolio_Servicio (Cod_Institucion varchar(15) NOT NULL, Cod_Servicio varchar(5) NOT NULL,
	Mod_Ambulatoria numeric(1, 0) NULL, Mod_Hospitalaria numeric(1, 0) NULL, Comp_Baja numeric(1, 0) NULL,
	Comp_Media numeric(1, 0) NULL, Comp_Alta numeric(1, 0) NULL,
	CONSTRAINT Portafolio_Servicio_PK PRIMARY KEY (Cod_Institucion, Cod_Servicio))
GO
CREATE TABLE Portafolio_Servicio_Cups (Cod_Institucion varchar(15) NOT NULL, Cod_Servicio varchar(5) NOT NULL, Cod_Cups varchar(8) NOT NULL)
GO
CREATE INDEX Portafolio_Servicio_CupsLlave ON Portafolio_Servicio_Cups (Cod_Institucion, Cod_Servicio, Cod_Cups)
GO
CREATE TABLE Portafolio_Servicio_Soat (Cod_Institucion varchar(15) NOT NULL, Cod_Servicio varchar(5) NOT NULL, Cod_Soat varchar(10) NOT NULL)
GO
CREATE INDEX Portafolio_Servicio_SoatLlave ON Portafolio_Servicio_Soat (Cod_Institucion, Cod_Servicio, Cod_Soat)
GO
CREATE TABLE MEDICAMENTO (COD_MEDICAMENTO varchar(20) NOT NULL, NOMBRE nvarchar(255) NULL, MEDIDA nvarchar(50) NULL, CONSTRAINT MEDICAMENTO_PK PRIMARY KEY (COD_MEDICAMENTO))
GO

-- ------------------------------------------------------------ code lists

CREATE TABLE Tipo_Recurso (Cod_Tipo_Recurso int NOT NULL, Nombre_Tipo_Recurso nvarchar(60) NULL, Descripcion nvarchar(100) NULL,
	Unidad varchar(20) NULL, Tipo varchar(2) NULL, Grupo varchar(2) NULL, Clase varchar(2) NULL, Orden varchar(3) NULL, Marca varchar(1) NULL,
	CONSTRAINT Tipo_Recurso_PK PRIMARY KEY (Cod_Tipo_Recurso))
GO
CREATE TABLE CATEGORIA (Cod_Categoria int NOT NULL, Nombre_Categoria nvarchar(60) NULL, Descripcion nvarchar(100) NULL, CONSTRAINT CATEGORIA_PK PRIMARY KEY (Cod_Categoria))
GO
CREATE TABLE Perfil_ACCESO (Cod_Perfil int NOT NULL, Cod_Proceso int NOT NULL, Nivel_Acceso int NULL, CONSTRAINT Perfil_ACCESO_PK PRIMARY KEY (Cod_Perfil, Cod_Proceso))
GO
CREATE TABLE PROCESOS (Cod_Proceso int NOT NULL, Nombre_Proceso nvarchar(60) NULL, Descripcion nvarchar(100) NULL, CONSTRAINT PROCESOS_PK PRIMARY KEY (Cod_Proceso))
GO
CREATE TABLE Tipo_DOCUMENTO (Cod_Tipo_Documento varchar(3) NOT NULL, Nombre_Tipo_Documento nvarchar(60) NULL, CONSTRAINT Tipo_DOCUMENTO_PK PRIMARY KEY (Cod_Tipo_Documento))
GO
CREATE TABLE Tipo_EAS (Cod_Tipo_EAS int NOT NULL, Tipo_EAS nvarchar(50) NULL, CONSTRAINT Tipo_EAS_PK PRIMARY KEY (Cod_Tipo_EAS))
GO
CREATE TABLE ADMINISTRADORAS_SALUD (COD_EAS varchar(11) NOT NULL, NOMBRE_EAS nvarchar(40) NULL, NIT_EAS varchar(15) NULL, TIPO_EAS int NULL, CONSTRAINT ADMINISTRADORAS_SALUD_PK PRIMARY KEY (COD_EAS))
GO
CREATE TABLE Administradoras_Municipio (Cod_Municipio varchar(5) NOT NULL, Cod_EAS varchar(11) NOT NULL, Estado varchar(2) NULL, CONSTRAINT Administradoras_Municipio_PK PRIMARY KEY (Cod_Municipio, Cod_EAS))
GO
CREATE TABLE Tipo_GRUPODXRIPS (Cod_Grupo varchar(2) NOT NULL, Nombre_Grupo nvarchar(60) NULL, Descripcion nvarchar(100) NULL)
GO
CREATE TABLE Tipo_DXRIPS (Cod_Tipo_Dx varchar(2) NOT NULL, Nombre_Tipo_Dx nvarchar(60) NULL)
GO

-- ------------------------------------------------------------ diagnoses

CREATE TABLE Diagnostico (Cod_Dx varchar(4) NOT NULL, Nombre_Dx nvarchar(255) NULL, Tipo_Edad_Inicial int NULL, Edad_Inicial int NULL,
	Tipo_Edad_Final int NULL, Edad_Final int NULL, Sexo varchar(1) NULL, Grupo17 varchar(3) NULL, Grupo183 varchar(3) NULL,
	CONSTRAINT Diagnostico_PK PRIMARY KEY (Cod_Dx))
GO
CREATE TABLE DiagnosticoCIE9 (Cod_Dx varchar(5) NOT NULL, Nombre_Dx nvarchar(255) NULL, CONSTRAINT DiagnosticoCIE9_PK PRIMARY KEY (Cod_Dx))
GO

-- ------------------------------------------------------------ RIPS service records

CREATE TABLE Contratacion_ARS (Cod_Municipio varchar(5) NOT NULL, Cod_ARS varchar(11) NOT NULL, COD_CONCEPTO varchar(1) NULL, Valor numeric(15, 2) NULL)
GO
CREATE TABLE Rips_Calidad (COD_IPS varchar(12) NOT NULL, NUM_FACTURA varchar(20) NOT NULL, Indicador varchar(10) NOT NULL, Valor numeric(15, 2) NULL,
	CONSTRAINT aaaaaRips_Calidad_PK PRIMARY KEY (COD_IPS, NUM_FACTURA, Indicador))
GO
CREATE TABLE Rips_Consulta (COD_IPS varchar(12) NOT NULL, NUM_FACTURA varchar(20) NOT NULL, Tipo_DOCUMENTO varchar(2) NULL, NUM_DOCUMENTO varchar(20) NULL,
	FECHA_CONSULTA datetime NULL, COD_CONSULTA varchar(8) NULL, Valor numeric(15, 2) NULL)
GO
CREATE TABLE Rips_Descripcion_Agrupada (COD_IPS varchar(12) NOT NULL, NUM_FACTURA varchar(20) NOT NULL, COD_CONCEPTO varchar(1) NULL, Cantidad int NULL, Valor numeric(15, 2) NULL)
GO
CREATE TABLE Rips_Hospitalizacion (COD_IPS varchar(12) NOT NULL, NUM_FACTURA varchar(20) NOT NULL, Tipo_DOCUMENTO varchar(2) NULL, NUM_DOCUMENTO varchar(20) NULL,
	FECHA_INGRESO datetime NULL, FECHA_EGRESO datetime NULL)
GO
CREATE TABLE Rips_Medicamentos (COD_IPS varchar(12) NOT NULL, NUM_FACTURA varchar(20) NOT NULL, Tipo_DOCUMENTO varchar(2) NULL, NUM_DOCUMENTO varchar(20) NULL,
	COD_MEDICAMENTO varchar(20) NULL, Tipo_MEDICAMENTO varchar(1) NULL, NOMBRE_GENERICO nvarchar(100) NULL, Cantidad numeric(10, 0) NULL)
GO
CREATE TABLE Rips_Otros_Servicios (COD_IPS varchar(12) NOT NULL, NUM_FACTURA varchar(20) NOT NULL, Tipo_DOCUMENTO varchar(2) NULL, NUM_DOCUMENTO varchar(20) NULL,
	COD_SERVICIO varchar(20) NULL, NOMBRE_SERVICIO nvarchar(60) NULL, CANTIDAD int NULL)
GO
CREATE TABLE Rips_Procedimiento (COD_IPS varchar(12) NOT NULL, NUM_FACTURA varchar(20) NOT NULL, Tipo_DOCUMENTO varchar(2) NULL, NUM_DOCUMENTO varchar(20) NULL,
	FECHA_PROCEDIMIENTO datetime NULL, COD_PROCEDIMIENTO varchar(8) NULL)
GO
CREATE TABLE Rips_Recien_Nacido (COD_IPS varchar(12) NOT NULL, NUM_FACTURA varchar(20) NOT NULL, Tipo_DOCUMENTO_MADRE varchar(2) NULL, NUM_DOCUMENTO_MADRE varchar(20) NULL,
	FECHA_NACIMIENTO datetime NULL, HORA_NACIMIENTO varchar(5) NULL)
GO
CREATE TABLE Rips_Remision (COD_IPS varchar(12) NOT NULL, Remision varchar(20) NOT NULL, Fecha_Remision datetime NULL)
GO
CREATE TABLE Rips_Remision_Archivos (Cod_Prestador varchar(12) NOT NULL, Remision varchar(20) NOT NULL, Archivo varchar(20) NULL)
GO
CREATE TABLE Rips_Remision_Control (COD_IPS varchar(12) NOT NULL, Consecutivo int NOT NULL, Remision varchar(20) NOT NULL, Fecha_Control datetime NULL,
	CONSTRAINT aaaaaRips_Remision_Control_PK PRIMARY KEY (COD_IPS, Consecutivo))
GO
CREATE TABLE Rips_Servicios_Facturados (COD_IPS varchar(12) NOT NULL, NUM_FACTURA varchar(20) NOT NULL, COD_EAS varchar(11) NULL, Valor numeric(15, 2) NULL)
GO
CREATE TABLE Rips_Urgencia (COD_IPS varchar(12) NOT NULL, NUM_FACTURA varchar(20) NOT NULL, Tipo_DOCUMENTO varchar(2) NULL, NUM_DOCUMENTO varchar(20) NULL,
	FECHA_INGRESO datetime NULL, HORA_INGRESO varchar(5) NULL)
GO
-- Each RIPS index is named like its table.
CREATE  INDEX [RIPS_CONSULTA] ON[RIPS_CONSULTA]([COD_IPS], [NUM_FACTURA], [Tipo_DOCUMENTO], [NUM_DOCUMENTO], [FECHA_CONSULTA], [COD_CONSULTA])
GO
CREATE  INDEX [RIPS_DA] ON[RIPS_DESCRIPCION_AGRUPADA]([COD_IPS], [NUM_FACTURA], [COD_CONCEPTO])
GO
CREATE  INDEX [RIPS_HOSP] ON[RIPS_HOSPITALIZACION]([COD_IPS], [NUM_FACTURA], [Tipo_DOCUMENTO], [NUM_DOCUMENTO], [FECHA_INGRESO])
GO
CREATE  INDEX [RIPS_MED] ON[RIPS_MEDICAMENTOS]([COD_IPS], [NUM_FACTURA], [Tipo_DOCUMENTO], [NUM_DOCUMENTO], [COD_MEDICAMENTO], [Tipo_MEDICAMENTO], [NOMBRE_GENERICO])
GO
CREATE  INDEX [RIPS_OTSERV] ON[RIPS_OTROS_SERVICIOS]([COD_IPS], [NUM_FACTURA], [Tipo_DOCUMENTO], [NUM_DOCUMENTO], [COD_SERVICIO], [NOMBRE_SERVICIO])
GO
CREATE  INDEX [RIPS_PROCED] ON[RIPS_PROCEDIMIENTO]([COD_IPS], [NUM_FACTURA], [Tipo_DOCUMENTO], [NUM_DOCUMENTO], [FECHA_PROCEDIMIENTO], [COD_PROCEDIMIENTO])
GO
CREATE  INDEX [RIPS_RECNAC] ON[RIPS_RECIEN_NACIDO]([COD_IPS], [NUM_FACTURA], [Tipo_DOCUMENTO_MADRE], [NUM_DOCUMENTO_MADRE], [FECHA_NACIMIENTO], [HORA_NACIMIENTO])
GO
CREATE  INDEX [RIPS_SERVFACT] ON[RIPS_SERVICIOS_FACTURADOS]([COD_IPS], [NUM_FACTURA], [COD_EAS])
GO
CREATE  INDEX [RIPS_URGENCIA] ON[RIPS_URGENCIA]([COD_IPS], [NUM_FACTURA], [Tipo_DOCUMENTO], [NUM_DOCUMENTO], [FECHA_INGRESO], [HORA_INGRESO])
GO

-- ------------------------------------------------------------ subsidised regime

CREATE TABLE NivelesSisben (Tipo_Zona varchar(1) NOT NULL, Nivel int NOT NULL, PUNTAJE_INICIAL float NULL, PUNTAJE_FINAL float NULL)
GO
CREATE TABLE Niveles_Sisben (Tipo_Zona varchar(1) NOT NULL, Nivel int NOT NULL, PUNTAJE_INICIAL numeric(5, 2) NULL, PUNTAJE_FINAL numeric(5, 2) NULL)
GO
CREATE TABLE SISBEN (Codigo_Municipio varchar(5) NOT NULL, Num_Ficha int NOT NULL, Num_Nucleo int NOT NULL, Num_Orden int NOT NULL,
	Tipo_Doc varchar(2) NULL, Num_Doc varchar(20) NULL, Parentesco int NULL, Estado varchar(2) NULL, PUNTAJE_SISBEN float NULL,
	CONSTRAINT SISBEN_PK PRIMARY KEY (Codigo_Municipio, Num_Ficha, Num_Nucleo, Num_Orden))
GO
CREATE TABLE Priorizado (Num_Acuerdo int NOT NULL, Tipo_Poblacion int NOT NULL, Cod_Municipio varchar(5) NOT NULL, Num_Ficha int NOT NULL,
	Num_Nucleo int NOT NULL, Num_Orden int NOT NULL, Estado varchar(2) NULL, Orden numeric(18, 0) NULL)
GO
CREATE TABLE Acuerdo (Num_Acuerdo int NOT NULL, Cod_Municipio varchar(5) NOT NULL, Cod_CCF varchar(11) NULL, Total_Poblacion int NULL, Priorizar int NULL,
	CONSTRAINT Acuerdo_PK PRIMARY KEY (Num_Acuerdo, Cod_Municipio))
GO
CREATE TABLE Poblacion_Acuerdo (Num_Acuerdo int NOT NULL, Cod_Municipio varchar(5) NOT NULL, Cod_Poblacion int NOT NULL, Num_Afiliados int NULL, Priorizar int NULL,
	CONSTRAINT Poblacion_Acuerdo_PK PRIMARY KEY (Num_Acuerdo, Cod_Municipio, Cod_Poblacion))
GO
CREATE TABLE Tipo_Poblacion (Cod_Tipo_Poblacion numeric(18, 0) NOT NULL, Nombre nvarchar(60) NULL, Observacion varchar(60) NULL,
	Option_Hombre_Naturalez varchar(1) NULL, Prioridad numeric(18, 0) NULL, Cod_Ministerio numeric(18, 0) NULL)
GO
CREATE TABLE Contrato_ARS (Cod_Municipio varchar(5) NOT NULL, Cod_ARS varchar(11) NOT NULL, Num_Contrato varchar(15) NOT NULL, Fecha_Inicio datetime NULL, Valor numeric(15, 2) NULL,
	CONSTRAINT Contrato_ARS_PK PRIMARY KEY (Cod_Municipio, Cod_ARS, Num_Contrato))
GO
CREATE TABLE Contrato_ARS_Financiacion (Cod_Municipio varchar(5) NOT NULL, Cod_ARS varchar(11) NOT NULL, Num_Contrato varchar(15) NOT NULL, Fuente varchar(10) NULL, Valor numeric(15, 2) NULL)
GO
CREATE TABLE Contrato_ARS_Pagos (Cod_Municipio varchar(5) NOT NULL, Cod_ARS varchar(11) NOT NULL, Num_Contrato varchar(15) NOT NULL, Fecha_Pago datetime NULL, Valor numeric(15, 2) NULL)
GO
CREATE TABLE Contrato_ARS_Formato2 (Cod_Municipio varchar(5) NOT NULL, Cod_ARS varchar(11) NOT NULL, Num_Contrato varchar(15) NOT NULL, Periodo int NULL)
GO
CREATE TABLE Contrato_ARS_Formato2_Detalle (Cod_Municipio varchar(5) NOT NULL, Cod_ARS varchar(11) NOT NULL, Num_Contrato varchar(15) NOT NULL, Periodo int NULL, Concepto varchar(10) NULL)
GO
CREATE TABLE Contrato_ARS_DistPob (Cod_Municipio varchar(5) NOT NULL, Cod_ARS varchar(11) NOT NULL, Num_Contrato varchar(15) NOT NULL, Grupo int NULL, Cantidad int NULL)
GO
CREATE TABLE Contrato_ARS_Liquidacion (Cod_Municipio varchar(5) NOT NULL, Cod_ARS varchar(11) NOT NULL, Num_Contrato varchar(15) NOT NULL, Periodo int NULL, Valor numeric(15, 2) NULL)
GO
CREATE TABLE Contrato_ARS_Formato2_Obs (Cod_Municipio varchar(5) NOT NULL, Cod_ARS varchar(11) NOT NULL, Num_Contrato varchar(15) NOT NULL, Observacion nvarchar(255) NULL)
GO
CREATE TABLE Contrato_ARS_Liquidacion_Obs (Cod_Municipio varchar(5) NOT NULL, Cod_ARS varchar(11) NOT NULL, Num_Contrato varchar(15) NOT NULL, Observacion nvarchar(255) NULL)
GO
CREATE TABLE Contrato_ARS_Continuidad (Cod_Municipio varchar(5) NOT NULL, Cod_ARS varchar(11) NOT NULL, Num_Contrato varchar(15) NOT NULL, Periodo int NULL)
GO

-- The affiliates tables share their column order; the novelty copies move
-- rows from the first to the second column by column.
CREATE TABLE Subsidiado_Vigente (Consecutivo_Subsidiado int NOT NULL, Estado varchar(2) NULL, Num_Documento varchar(20) NULL, Tipo_Documento varchar(2) NULL,
	Cod_Municipio varchar(5) NULL, Cod_ARS varchar(11) NULL, Inicio_Periodo datetime NULL, Fin_Periodo datetime NULL, Primer_Nombre nvarchar(30) NULL,
	Segundo_Nombre nvarchar(30) NULL, Primer_Apellido nvarchar(30) NULL, Segundo_Apellido nvarchar(30) NULL, Fecha_Nac datetime NULL, Tipo_Sexo varchar(1) NULL,
	Grupo_Etnico varchar(1) NULL, Nivel_Sisben int NULL, Puntaje_Sisben float NULL, Num_Ficha int NULL, Fecha_Ficha datetime NULL, Tipo_Discapacidad varchar(2) NULL,
	Nombre_Localidad nvarchar(60) NULL, Zona varchar(1) NULL, Direccion nvarchar(100) NULL, Telefono varchar(20) NULL, Fecha_Afiliacion_SGSSS datetime NULL,
	Fecha_Afiliacion_ARS datetime NULL, Carnetizado varchar(1) NULL, Fecha_Carnetizado datetime NULL, Clase_Afiliacion varchar(2) NULL,
	Codigo_Entidad_Anterior varchar(11) NULL, Num_Documento_Cabeza varchar(20) NULL, Tipo_Documento_Cabeza varchar(2) NULL, Relacion_Cabeza varchar(1) NULL,
	Usuario_CraeCrue varchar(8) NULL, Fecha_Actualizacion datetime NULL, Num_contrato varchar(15) NULL, Num_Radicado varchar(20) NULL,
	Grupo_Poblacional int NULL, Nucleo_Sisben int NULL, Novedad_890 varchar(2) NULL, Num_Carnet varchar(20) NULL, Nuevo_Valor1 varchar(20) NULL,
	Nuevo_Valor2 varchar(20) NULL, Nuevo_Valor3 varchar(20) NULL, Nuevo_Valor4 varchar(20) NULL, Nuevo_Valor5 varchar(20) NULL,
	Estado_Liq_Ing varchar(2) NULL, Estado_Liq_Ret varchar(2) NULL, Estado_Liq_Sus varchar(2) NULL, Num_Hogar int NULL, Num_Orden int NULL,
	Cod_Nva_EAS varchar(11) NULL)
GO
CREATE TABLE Subsidiado_No_Vigente (Consecutivo_Subsidiado int NOT NULL, Estado varchar(2) NULL, Num_Documento varchar(20) NULL, Tipo_Documento varchar(2) NULL,
	Cod_Municipio varchar(5) NULL, Cod_ARS varchar(11) NULL, Inicio_Periodo datetime NULL, Fin_Periodo datetime NULL, Primer_Nombre nvarchar(30) NULL,
	Segundo_Nombre nvarchar(30) NULL, Primer_Apellido nvarchar(30) NULL, Segundo_Apellido nvarchar(30) NULL, Fecha_Nac datetime NULL, Tipo_Sexo varchar(1) NULL,
	Grupo_Etnico varchar(1) NULL, Nivel_Sisben int NULL, Puntaje_Sisben float NULL, Num_Ficha int NULL, Fecha_Ficha datetime NULL, Tipo_Discapacidad varchar(2) NULL,
	Nombre_Localidad nvarchar(60) NULL, Zona varchar(1) NULL, Direccion nvarchar(100) NULL, Telefono varchar(20) NULL, Fecha_Afiliacion_SGSSS datetime NULL,
	Fecha_Afiliacion_ARS datetime NULL, Carnetizado varchar(1) NULL, Fecha_Carnetizado datetime NULL, Clase_Afiliacion varchar(2) NULL,
	Codigo_Entidad_Anterior varchar(11) NULL, Num_Documento_Cabeza varchar(20) NULL, Tipo_Documento_Cabeza varchar(2) NULL, Relacion_Cabeza varchar(1) NULL,
	Usuario_CraeCrue varchar(8) NULL, Fecha_Actualizacion datetime NULL, Num_contrato varchar(15) NULL, Num_Radicado varchar(20) NULL,
	Grupo_Poblacional int NULL, Nucleo_Sisben int NULL, Novedad_890 varchar(2) NULL, Num_Carnet varchar(20) NULL, Nuevo_Valor1 varchar(20) NULL,
	Nuevo_Valor2 varchar(20) NULL, Nuevo_Valor3 varchar(20) NULL, Nuevo_Valor4 varchar(20) NULL, Nuevo_Valor5 varchar(20) NULL,
	Estado_Liq_Ing varchar(2) NULL, Estado_Liq_Ret varchar(2) NULL, Estado_Liq_Sus varchar(2) NULL, Num_Hogar int NULL, Num_Orden int NULL,
	Cod_Nva_EAS varchar(11) NULL)
GO
CREATE TABLE Subsidiado_Historico (Consecutivo_Subsidiado int NOT NULL, Fecha_Historico datetime NULL, Cod_ARS varchar(11) NULL,
	Codigo_Entidad_Anterior varchar(11) NULL, Cod_Nva_EAS varchar(11) NULL)
GO

-- ------------------------------------------------------------ people and population

CREATE TABLE PROFESIONAL_SALUD (MATRICULA varchar(15) NOT NULL, Nombres nvarchar(50) NULL, Fecha_Sistema datetime NULL,
	CONSTRAINT PROFESIONAL_SALUD_PK PRIMARY KEY CLUSTERED (MATRICULA Asc))
GO
CREATE TABLE PoblacionDane (Cod_Municipio varchar(5) NOT NULL, Ano varchar(4) NOT NULL, Edad int NOT NULL, Hombre_Urbana int NULL,
	Hombre_Rural int NULL, Mujer_Urbana int NULL, Mujer_Rural int NULL,
	CONSTRAINT PoblacionDane_PK PRIMARY KEY (Cod_Municipio, Ano, Edad))
GO

-- ------------------------------------------------------------ promotion and prevention parameters

CREATE TABLE P_Actividad (Cod_Actividad varchar (5) NOT NULL, Descripcion VarChar(100) NOT NULL)
GO
CREATE TABLE P_Actividad_Campo_Adic (Cod_Actividad varchar (5) NOT NULL, Cod_Secuencial_C smallint NOT NULL, Descripcion varchar (100) NOT NULL, Orden smallint NOT NULL, Frecuencia varchar (1) NULL, Calculado varchar (1) NULL)
GO
CREATE TABLE P_Actividad_Campo_Calculo (Cod_Actividad varchar (5) NOT NULL, Cod_Secuencial_C smallint NOT NULL, Tipo_Campo varchar (2) NOT NULL, Cod_Secuencial_C_Calc smallint NULL, Cod_Secuencial_G_Calc smallint NULL, Vlr_Campo float NOT NULL, Tipo_Operador varchar (2) NULL, Cod_Posicion smallint NULL)
GO
CREATE TABLE P_Actividad_Grupo_Edad (Cod_Actividad varchar (5) NOT NULL, Cod_Secuencial_G smallint NOT NULL, Descripcion varchar (100) NOT NULL, Orden smallint NULL, Edad_Min smallint NULL, Edad_Max smallint NULL, Tipo_Edad smallint NULL, Sexo varchar (1) NULL, Min_Meses_Afil smallint NULL, Max_Meses_Afil smallint NULL, Frecuencia varchar (1) NULL, Agrupar varchar (1) NULL)
GO
CREATE TABLE P_Actividades_Pyp (Cod_Actividad varchar (5) NOT NULL, Cod_Intervencion varchar (5) NOT NULL, Tipo_Procedimiento varchar (1) NOT NULL, Cod_Procedimiento varchar (10) NOT NULL, Cod_Finalidad smallint NULL, Cod_Causa_Ext smallint NULL, Sexo varchar (1) NULL)
GO
CREATE TABLE P_Archivo (Tipo_Eas int NOT NULL, Num_Campo int NOT NULL, Tipo_Archivo varchar (2) NOT NULL, Campo varchar (20) NULL, Longitud int NULL)
GO
CREATE TABLE P_Denominador (Cod_Ficha varchar (10) NOT NULL, Cod_Secuencial_D smallint NOT NULL, Cod_Intervencion varchar (5) NULL, Tipo_Accion varchar (2) NULL, Cod_Actividad varchar (5) NULL, Cod_Cups varchar (8) NULL)
GO
CREATE TABLE P_Indicador (Cod_Ficha varchar (10) NOT NULL, Nombre varchar (100) NOT NULL, Tipo_Indicador varchar (2) NOT NULL, Indicador_Depende varchar (10) NULL)
GO
CREATE TABLE P_Indicador_Generado (Fecha_Notif datetime NULL, Cod_Dpto varchar (2) NOT NULL, Cod_Municipio varchar (5) NOT NULL, Cod_Eas varchar (11) NOT NULL, Num_Contrato varchar (15) NOT NULL, Periodo_Contratacion smallint NOT NULL, Ano_Informado smallint NOT NULL, Trimestre_Informado smallint NOT NULL, Estado varchar (2) NOT NULL, Cod_Usuario varchar (8) NOT NULL, Fecha_Sistema datetime NOT NULL)
GO
CREATE TABLE P_Indicador_Generado_Ficha (Cod_Municipio varchar (5) NOT NULL, Cod_Eas varchar (11) NOT NULL, Num_Contrato varchar (15) NOT NULL, Periodo_Contratacion smallint NOT NULL, Ano_Informado smallint NOT NULL, Trimestre_Informado smallint NOT NULL, Cod_Ficha varchar (10) NOT NULL, Numerador int NULL, Denominador int NULL, Resultado float NULL)
GO
CREATE TABLE P_Indicador_Matriz (Cod_Ficha varchar (10) NOT NULL, Utilidad varchar (255) NULL, Definicion_Operacional varchar (255) NULL, Const_Ponderacion smallint NULL, Periodicidad varchar (2) NULL, Responsable varchar (100) NULL, Fecha_Revision datetime NULL, Cod_Usuario varchar (8) NOT NULL, Fecha_Sistema datetime NOT NULL)
GO
CREATE TABLE P_Intervencion (Cod_Intervencion varchar (5) NOT NULL, Tipo_Accion varchar (2) NOT NULL, Descripcion VarChar(100) NOT NULL)
GO
CREATE TABLE P_Intervencion_Actividad_Cups (Cod_Intervencion varchar (5) NOT NULL, Tipo_Accion varchar (2) NOT NULL, Cod_Actividad varchar (5) NOT NULL, Cod_Cups VarChar(8) NOT NULL)
GO
CREATE TABLE P_Matriz_Ejec (Fecha_Notif datetime NULL, Cod_Eas varchar (11) NOT NULL, Cod_Dpto varchar (2) NOT NULL, Cod_Municipio varchar (5) NOT NULL, Num_Contrato varchar (15) NOT NULL, Ano_Informado smallint NOT NULL, Periodo_Informado smallint NOT NULL, Estado varchar (2) NOT NULL, Cod_Usuario varchar (8) NOT NULL, Fecha_Sistema datetime NOT NULL)
GO
CREATE TABLE P_Matriz_Ejec_Ficha (Cod_Eas varchar (11) NOT NULL, Cod_Municipio varchar (5) NOT NULL, Num_Contrato varchar (15) NOT NULL, Ano_Informado smallint NOT NULL, Periodo_Informado smallint NOT NULL, Cod_Ficha varchar (10) NOT NULL, Valor_Ficha int NULL)
GO
CREATE TABLE P_Matriz_Fecha_Lim (Ano_Aplica smallint NOT NULL, Fecha_Lim_Matriz_P datetime NOT NULL, Fecha_Act_Matriz_P datetime NULL, Fecha_Lim_Matriz_E_Trim1 datetime NULL, Fecha_Lim_Matriz_E_Trim2 datetime NULL, Fecha_Lim_Matriz_E_Trim3 datetime NULL, Fecha_Lim_Matriz_E_Trim4 datetime NULL, Dias_Tramite smallint NULL)
GO
CREATE TABLE P_Matriz_Prog (Cod_Matriz smallint NOT NULL, Tipo_Matriz varchar (2) NOT NULL, Ano_Aplica smallint NULL, Cod_Eas varchar (11) NULL, Num_Contrato varchar (15) NULL, Cod_Municipio varchar (5) NULL, Estado varchar (2) NULL, Cod_Usuario varchar (8) NOT NULL, Fecha_Sistema datetime NOT NULL)
GO
CREATE TABLE P_Matriz_Prog_Actividad_Campo (Cod_Matriz smallint NOT NULL, Tipo_Matriz varchar (2) NOT NULL, Cod_Secuencial_M smallint NOT NULL, Cod_Actividad varchar (5) NOT NULL, Cod_Secuencial_C smallint NOT NULL, Vlr_Campo float NULL, Vlr_Frecuencia float NULL, Vlr_Subtotal float NULL)
GO
CREATE TABLE P_Matriz_Prog_Cups (Cod_Matriz smallint NOT NULL, Tipo_Matriz varchar (2) NOT NULL, Cod_Secuencial_M smallint NOT NULL, Cod_Intervencion varchar (5) NOT NULL, Tipo_Accion varchar (2) NOT NULL, Cod_Actividad varchar (5) NOT NULL, Cod_Cups varchar (8) NOT NULL, Total_Trim float NULL, Total_Ano float NULL)
GO
CREATE TABLE P_Matriz_Prog_Grupo_Edad (Cod_Matriz smallint NOT NULL, Tipo_Matriz varchar (2) NOT NULL, Cod_Secuencial_M smallint NOT NULL, Cod_Actividad varchar (5) NOT NULL, Cod_Secuencial_G smallint NOT NULL, Num_Afiliados int NULL, Vlr_Frecuencia float NULL, Vlr_Subtotal float NULL)
GO
CREATE TABLE P_Notificaciones (Ano_Aplica smallint NOT NULL, Cod_Eas varchar (11) NOT NULL, Cod_Municipio varchar (5) NOT NULL, Tipo_Notificacion varchar (3) NOT NULL, Num_Notificacion smallint NOT NULL, Num_Contrato varchar (15) NOT NULL, Fecha_Notificacion datetime NOT NULL)
GO
CREATE TABLE P_Numerador (Cod_Ficha varchar (10) NOT NULL, Cod_Secuencial_N int NOT NULL, Tabla_Rips varchar (30) NULL, Tabla_Rips_Alias varchar (30) NULL, Nombre_Campo varchar (30) NULL, Tipo_Campo varchar (1) NULL, Valor_Campo1 varchar (30) NULL, Valor_Campo2 varchar (30) NULL, Numerador float NULL, Nombre_Campo_Vb varchar (30) NULL)
GO
CREATE TABLE P_Numerador_Relacion (Cod_Ficha varchar (10) NOT NULL, Tabla_Rips varchar (30) NULL, Cod_Secuencial_Op int NOT NULL, Operador varchar (1) NULL)
GO
CREATE TABLE P_Parametro_Comparacion (Cod_Ficha varchar (10) NOT NULL, Cod_Tipo_Eas int NOT NULL, Meta real NULL, Porc_Optimo_Min real NULL, Porc_Optimo_Max real NULL, Porc_Adecuado_Min real NULL, Porc_Adecuado_Max real NULL, Porc_Deficiente_Min real NULL, Porc_Deficiente_Max real NULL, Porc_Muy_Deficiente_Min real NULL, Porc_Muy_Deficiente_Max real NULL)
GO
ALTER TABLE P_Actividad ADD CONSTRAINT P_Actividad_Pk PRIMARY KEY (Cod_Actividad)
GO
ALTER TABLE P_Actividad_Campo_Adic ADD CONSTRAINT P_Actividad_Campo_Adic_Pk PRIMARY KEY (Cod_Actividad, Cod_Secuencial_C)
GO
ALTER TABLE P_Actividad_Campo_Calculo ADD CONSTRAINT P_Actividad_Campo_Calculo_Pk PRIMARY KEY (Cod_Actividad, Cod_Secuencial_C, Tipo_Campo, Vlr_Campo)
GO
ALTER TABLE P_Actividad_Grupo_Edad ADD CONSTRAINT P_Actividad_Grupo_Edad_Pk PRIMARY KEY (Cod_Actividad, Cod_Secuencial_G)
GO
ALTER TABLE P_Actividades_Pyp ADD CONSTRAINT P_Actividades_Pyp_Pk PRIMARY KEY (Cod_Actividad, Cod_Intervencion, Tipo_Procedimiento, Cod_Procedimiento)
GO
ALTER TABLE P_Archivo ADD CONSTRAINT P_Archivo_Pk PRIMARY KEY (Tipo_Eas, Num_Campo, Tipo_Archivo)
GO
ALTER TABLE P_Denominador ADD CONSTRAINT P_Denominador_Pk PRIMARY KEY (Cod_Ficha, Cod_Secuencial_D)
GO
ALTER TABLE P_Indicador ADD CONSTRAINT P_Indicador_Pk PRIMARY KEY (Cod_Ficha)
GO
ALTER TABLE P_Indicador_Generado ADD CONSTRAINT P_Indicador_Generado_Pk PRIMARY KEY (Cod_Eas, Cod_Municipio, Num_Contrato, Periodo_Contratacion, Ano_Informado, Trimestre_Informado)
GO
ALTER TABLE P_Indicador_Generado_Ficha ADD CONSTRAINT P_Indicador_Generado_Ficha_Pk PRIMARY KEY (Cod_Eas, Cod_Municipio, Num_Contrato, Periodo_Contratacion, Ano_Informado, Trimestre_Informado, Cod_Ficha)
GO
ALTER TABLE P_Indicador_Matriz ADD CONSTRAINT P_Indicador_Matriz_Pk PRIMARY KEY (Cod_Ficha)
GO
ALTER TABLE P_Intervencion ADD CONSTRAINT P_Intervencion_Pk PRIMARY KEY (Cod_Intervencion, Tipo_Accion)
GO
ALTER TABLE P_Intervencion_Actividad_Cups ADD CONSTRAINT P_Intervencion_Actividad_Cups_Pk PRIMARY KEY (Cod_Intervencion, Tipo_Accion, Cod_Actividad, Cod_Cups)
GO
ALTER TABLE P_Matriz_Ejec ADD CONSTRAINT P_Matriz_Ejec_Pk PRIMARY KEY (Cod_Eas, Cod_Municipio, Num_Contrato, Ano_Informado, Periodo_Informado)
GO
ALTER TABLE P_Matriz_Ejec_Ficha ADD CONSTRAINT P_Matriz_Ejec_Ficha_Pk PRIMARY KEY (Cod_Eas, Cod_Municipio, Num_Contrato, Ano_Informado, Periodo_Informado, Cod_Ficha)
GO
ALTER TABLE P_Matriz_Fecha_Lim ADD CONSTRAINT P_Matriz_Fecha_Lim_Pk PRIMARY KEY (Ano_Aplica)
GO
ALTER TABLE P_Matriz_Prog ADD CONSTRAINT P_Matriz_Prog_Pk PRIMARY KEY (Cod_Matriz, Tipo_Matriz)
GO
ALTER TABLE P_Matriz_Prog_Actividad_Campo ADD CONSTRAINT P_Matriz_Prog_Actividad_C_Pk PRIMARY KEY (Cod_Matriz, Tipo_Matriz, Cod_Secuencial_M, Cod_Actividad, Cod_Secuencial_C)
GO
ALTER TABLE P_Matriz_Prog_Cups ADD CONSTRAINT P_Matriz_Prog_Cups_Pk PRIMARY KEY (Cod_Matriz, Tipo_Matriz, Cod_Secuencial_M)
GO
ALTER TABLE P_Matriz_Prog_Grupo_Edad ADD CONSTRAINT P_Matriz_Prog_Grupo_Edad_Pk PRIMARY KEY (Cod_Matriz, Tipo_Matriz, Cod_Secuencial_M, Cod_Actividad, Cod_Secuencial_G)
GO
ALTER TABLE P_Notificaciones ADD CONSTRAINT P_Notificacion_Pk PRIMARY KEY (Ano_Aplica, Cod_Eas, Cod_Municipio, Tipo_Notificacion, Num_Notificacion, Num_Contrato)
GO
ALTER TABLE P_Numerador ADD CONSTRAINT P_Numerador_Pk PRIMARY KEY (Cod_Ficha, Cod_Secuencial_N)
GO
ALTER TABLE P_Numerador_Relacion ADD CONSTRAINT P_Numerador_Relacion_Pk PRIMARY KEY (Cod_Ficha, Cod_Secuencial_Op)
GO
ALTER TABLE P_Parametro_Comparacion ADD CONSTRAINT P_Parametro_Comparacion_Pk PRIMARY KEY (Cod_Ficha, Cod_Tipo_Eas)
GO
ALTER TABLE P_Actividad_Campo_Adic ADD CONSTRAINT P_Actividad_Campo_Adic_Fk00 FOREIGN KEY (Cod_Actividad) REFERENCES P_Actividad (Cod_Actividad)
GO
ALTER TABLE P_Actividad_Grupo_Edad ADD CONSTRAINT P_Actividad_Grupo_Edad_Fk00 FOREIGN KEY (Cod_Actividad) REFERENCES P_Actividad (Cod_Actividad)
GO
ALTER TABLE P_Archivo ADD CONSTRAINT P_Archivo_Fk_00 FOREIGN KEY (Tipo_Eas) REFERENCES Tipo_Eas (Cod_Tipo_Eas)
GO
ALTER TABLE P_Denominador ADD CONSTRAINT P_Denominador_Fk00 FOREIGN KEY (Cod_Ficha) REFERENCES P_Indicador_Matriz (Cod_Ficha), CONSTRAINT P_Denominador_Fk01 FOREIGN KEY (Cod_Intervencion, Tipo_Accion, Cod_Actividad, Cod_Cups) REFERENCES P_Intervencion_Actividad_Cups (Cod_Intervencion, Tipo_Accion, Cod_Actividad, Cod_Cups)
GO
ALTER TABLE P_Indicador ADD CONSTRAINT P_Indicador_Fk00 FOREIGN KEY (Indicador_Depende) REFERENCES P_Indicador (Cod_Ficha)
GO
ALTER TABLE P_Indicador_Generado ADD CONSTRAINT P_Indicador_Generado_Fk01 FOREIGN KEY (Cod_Municipio) REFERENCES Municipio (Cod_Municipio), CONSTRAINT P_Indicador_Generado_Fk02 FOREIGN KEY (Cod_Eas) REFERENCES Administradoras_Salud (Cod_Eas)
GO
ALTER TABLE P_Indicador_Generado_Ficha ADD CONSTRAINT P_Indicador_Generado_Ficha_Fk00 FOREIGN KEY (Cod_Eas, Cod_Municipio, Num_Contrato, Periodo_Contratacion, Ano_Informado, Trimestre_Informado) REFERENCES P_Indicador_Generado (Cod_Eas, Cod_Municipio, Num_Contrato, Periodo_Contratacion, Ano_Informado, Trimestre_Informado), CONSTRAINT P_Indicador_Generado_Ficha_Fk01 FOREIGN KEY (Cod_Ficha) REFERENCES P_Indicador (Cod_Ficha)
GO
ALTER TABLE P_Indicador_Matriz ADD CONSTRAINT P_Indicador_Matriz_Fk00 FOREIGN KEY (Cod_Ficha) REFERENCES P_Indicador (Cod_Ficha)
GO
ALTER TABLE P_Intervencion_Actividad_Cups ADD CONSTRAINT P_Intervencion_Actividad_Cups_Fk00 FOREIGN KEY (Cod_Intervencion, Tipo_Accion) REFERENCES P_Intervencion (Cod_Intervencion, Tipo_Accion), CONSTRAINT P_Intervencion_Actividad_Cups_Fk01 FOREIGN KEY (Cod_Actividad) REFERENCES P_Actividad (Cod_Actividad), CONSTRAINT P_Intervencion_Actividad_Cups_Fk02 FOREIGN KEY (Cod_Cups) REFERENCES Cups (Cod_Cups)
GO
ALTER TABLE P_Matriz_Ejec ADD CONSTRAINT P_Matriz_Ejec_Fk00 FOREIGN KEY (Cod_Municipio) REFERENCES Municipio (Cod_Municipio), CONSTRAINT P_Matriz_Ejec_Fk01 FOREIGN KEY (Cod_Eas) REFERENCES Administradoras_Salud (Cod_Eas)
GO
ALTER TABLE P_Matriz_Ejec_Ficha ADD CONSTRAINT P_Matriz_Ejec_Ficha_Fk00 FOREIGN KEY (Cod_Eas, Cod_Municipio, Num_Contrato, Ano_Informado, Periodo_Informado) REFERENCES P_Matriz_Ejec (Cod_Eas, Cod_Municipio, Num_Contrato, Ano_Informado, Periodo_Informado), CONSTRAINT P_Matriz_Ejec_Ficha_Fk01 FOREIGN KEY (Cod_Ficha) REFERENCES P_Indicador (Cod_Ficha)
GO
ALTER TABLE P_Matriz_Prog ADD CONSTRAINT P_Matriz_Prog_Fk00 FOREIGN KEY (Cod_Eas) REFERENCES Administradoras_Salud (Cod_Eas), CONSTRAINT P_Matriz_Prog_Fk02 FOREIGN KEY (Cod_Municipio) REFERENCES Municipio (Cod_Municipio)
GO
ALTER TABLE P_Matriz_Prog_Cups ADD CONSTRAINT P_Matriz_Prog_Cups_Fk00 FOREIGN KEY (Cod_Matriz, Tipo_Matriz) REFERENCES P_Matriz_Prog (Cod_Matriz, Tipo_Matriz), CONSTRAINT P_Matriz_Prog_Cups_Fk01 FOREIGN KEY (Cod_Intervencion, Tipo_Accion, Cod_Actividad, Cod_Cups) REFERENCES P_Intervencion_Actividad_Cups (Cod_Intervencion, Tipo_Accion, Cod_Actividad, Cod_Cups)
GO
ALTER TABLE P_Notificaciones ADD CONSTRAINT P_Notificacion_Fk00 FOREIGN KEY (Ano_Aplica) REFERENCES P_Matriz_Fecha_Lim (Ano_Aplica), CONSTRAINT P_Notificacion_Fk01 FOREIGN KEY (Cod_Eas) REFERENCES Administradoras_Salud (Cod_Eas)
GO
ALTER TABLE P_Numerador ADD CONSTRAINT P_Numerador_Fk00 FOREIGN KEY (Cod_Ficha) REFERENCES P_Indicador_Matriz (Cod_Ficha)
GO
ALTER TABLE P_Numerador_Relacion ADD CONSTRAINT P_Numerador_Relacion_Fk00 FOREIGN KEY (Cod_Ficha) REFERENCES P_Indicador_Matriz (Cod_Ficha)
GO
ALTER TABLE P_Parametro_Comparacion ADD CONSTRAINT P_Parametro_Comparacion_Fk00 FOREIGN KEY (Cod_Tipo_Eas) REFERENCES Tipo_Eas (Cod_Tipo_Eas), CONSTRAINT P_Parametro_Comparacion_Fk01 FOREIGN KEY (Cod_Ficha) REFERENCES P_Indicador_Matriz (Cod_Ficha)
GO
