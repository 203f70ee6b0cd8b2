# The shared test fixtures, in libraries by the parts they stand on, so that
# each part's tests link only what they test (cmake/Layers.cmake). The files
# of testsupport_X lie in tests/support/X.
velora_test_support(testsupport_system
  FILES Namespace.h TempDirectory.cpp ForkedChild.cpp KilledWriter.cpp KillSeed.cpp StartReport.cpp LoadedLibraries.cpp LoopbackPort.cpp LoopbackConnection.cpp
        ProcessMemory.cpp ProgramRun.cpp ScopedUmask.cpp SilentLoopbackServer.cpp EmlReader.cpp AudioFixtures.cpp
        CloudSimProcess.cpp OutputLines.cpp NginxServer.cpp TinyProxyServer.cpp RecordingProgram.cpp XvfbDisplay.cpp ChildFigures.cpp
        ProcessEnd.cpp FolderChanges.cpp StandIn.h StandInCheck.cpp ThreadPageFaults.h)
# A file size limit that makes writes fail as on a full disk.
velora_test_support(testsupport_file_limit FILES FileSizeLimit.cpp)
velora_test_support(testsupport_foundation
  FILES ExpectRaise.h Octets.h PatternedBytes.h GatedPipe.cpp SampleTask.cpp ForgedArchiveRecord.cpp SampleReplies.cpp QuietLoops.cpp ClockStandIn.cpp
  LINKS platform_foundation)
# FFmpeg's own decode, through the media part's entry points.
velora_test_support(testsupport_media FILES ReferenceDecode.cpp LINKS platform_media)
velora_test_support(testsupport_json FILES DecodedJson.cpp LINKS formats_json)
velora_test_support(testsupport_log FILES CapturingLogger.cpp LINKS formats_log)
velora_test_support(testsupport_graphics FILES ReferenceImage.cpp TestPictures.cpp LINKS platform_graphics)
velora_test_support(testsupport_net FILES EchoURLProtocol.cpp URLLoadRecorder.cpp LargeProxyScript.cpp NetworkFlagsStandIn.cpp LINKS platform_net)
velora_test_support(testsupport_stores FILES SavedPhotos.cpp SamplePhotos.h PhotoLibraryFixture.cpp GeneratedAlbum.cpp SecretWitness.cpp
  LINKS platform_stores)
velora_test_support(testsupport_ui
  FILES RecordingViewController.cpp VisibleAlerts.cpp ViewPicture.cpp FileListController.cpp LifeCycleRecorder.cpp
  LINKS platform_ui)
velora_test_support(testsupport_ui_testing FILES ClockedPump.cpp ScreenDriver.cpp LINKS platform_ui_testing)
# A person at an X display, through XTest (tests/CMakeLists.txt links the X libraries).
velora_test_support(testsupport_desktop FILES XTestDesktop.cpp LINKS platform_ui_window platform_graphics)
velora_test_support(testsupport_transport
  FILES RequestReportRecorder.cpp FreshBandwidthPeriod.cpp RecordingApplication.cpp QuietNetwork.cpp
        RetriedRequests.h LINKS transport)
velora_test_support(testsupport_loopback FILES LoopbackCloudFixture.cpp LINKS testserver)
velora_test_support(testsupport_cloud FILES HandlerReplies.cpp ClientLoopbackFixture.cpp LINKS cloudclient testserver)
velora_test_support(testsupport_app
  FILES AddrBookRecorder.cpp SyncEngineRecorder.cpp DeviceBookRecords.cpp DeviceBookFixture.cpp ContactSyncFixture.cpp ImageLoaderFixture.cpp
        SignInChainFixture.cpp SignInScreenFixture.cpp TransferScreenFixture.cpp MeantClipping.cpp TransferArchives.cpp
        FileManagerLoopbackFixture.cpp ShareScreenFixture.cpp TencentComposeFixture.cpp DocumentScreenFixture.h
        ApplicationWalk.h
        MessageRecordsFixture.h
  LINKS app testserver platform_ui_testing)
# The contacts screens between a device book and the loopback contacts service.
velora_test_support(testsupport_contacts FILES ContactsScreenFixture.cpp LINKS app testserver platform_ui_testing)
# The scenes of velora-screens drawn for their tests.
velora_test_support(testsupport_screens FILES SceneTest.cpp LINKS screens platform_ui_testing)
# Documents (PDF, zip packages) the web view's tests and the document screens' tests load.
velora_test_support(testsupport_documents FILES TestDocuments.cpp LINKS platform_foundation platform_graphics)
# `velora` itself run against a loopback service of its own.
velora_test_support(testsupport_program FILES VeloraRun.cpp LINKS testserver)
